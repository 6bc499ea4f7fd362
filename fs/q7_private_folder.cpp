#include "q7_private_folder.h"

#include "q7_admin_only_security.h"
#include "q7_fs_path.h"

namespace {

const int kNamesTried = 4;
const char kNamePrefix[] = "Quenfold-";
const int kRandomBytes = 16;

// Never from the time or the process ids: those another user can guess.
bool RandomName(CStringA& name)
{
    unsigned char bytes[kRandomBytes];
    if (!RtlGenRandom(bytes, sizeof bytes))
        return false;
    const char digits[] = "0123456789abcdef";
    name = kNamePrefix;
    for (unsigned char byte : bytes) {
        name.AppendChar(digits[byte >> 4]);
        name.AppendChar(digits[byte & 0xF]);
    }
    return true;
}

} // namespace

bool Q7CreatePrivateFolder(const CStringA& parent, CStringA& folder, Q7StepFailure& failure)
{
    Q7AdminOnlySecurity security;
    if (security.Attributes() == nullptr)
        return failure.Fail("Making the folder's security descriptor", security.Error());
    for (int attempt = 0; attempt < kNamesTried; ++attempt) {
        CStringA name;
        // The generator answers TRUE or FALSE and sets no error: an error
        // left from the attempt before is not this failure's. Windows gives
        // this number to a failure that names no reason.
        if (!RandomName(name))
            return failure.Fail("Drawing a random name for the folder", ERROR_GEN_FAILURE);
        CStringA path = Q7FsPathT<Traits::Q7FsPathStrTraitA>(parent).Join(name);
        if (CreateDirectoryA(path, security.Attributes())) {
            folder = path;
            return true;
        }
        // A full disk or a refusal stays so; only a taken name is worth
        // another try.
        DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS || attempt + 1 == kNamesTried)
            return failure.Fail("Creating the folder", error);
    }
    return false;
}
