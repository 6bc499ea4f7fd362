#include "step_failure_text.h"

#include "launcher_messages.h"

namespace {

const DWORD kTextRoom = 512;

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\r' || ch == '\n' || ch == '\t';
}

// The system's texts name what they are about as %1, left as it is
// unless the step says what that is.
CStringA WithSubject(const char* text, const char* subject)
{
    CStringA result;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*subject != '\0' && p[0] == '%' && p[1] == '1') {
            result += subject;
            ++p;
        } else {
            result += *p;
        }
    }
    return result;
}

// One line: the system's texts end in a line break.
CStringA SystemText(DWORD error)
{
    CStringA text;
    char* room = text.GetBuffer(static_cast<int>(kTextRoom));
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                       nullptr, error, 0, room, kTextRoom, nullptr);
    if (length >= kTextRoom)
        length = 0;
    while (length > 0 && IsBlank(room[length - 1]))
        --length;
    text.ReleaseBuffer(static_cast<int>(length));
    return text;
}

} // namespace

CStringA DescribeStepFailure(const Q7StepFailure& failure)
{
    CStringA text = WithSubject(SystemText(failure.error), failure.subject);
    CStringA described;
    if (text.IsEmpty())
        described.Format(kStepFailedWithoutText, failure.step, static_cast<unsigned>(failure.error));
    else
        described.Format(kStepFailed, failure.step, static_cast<unsigned>(failure.error), text.GetString());
    return described;
}
