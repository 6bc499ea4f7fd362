#include "drive_c.h"

#include <filesystem>

#include "stand_in.h"

const char kFolderEntry[] = "<folder>";
const char kFirstFolderName[] = "Quenfold-000102030405060708090a0b0c0d0e0f";

DriveC::DriveC()
{
    // Windows must come before its subfolders, because create_directory makes only one level.
    MakeFolder("C:\\Windows");
    MakeFolder("C:\\Windows\\Temp");
    MakeFolder("C:\\Windows\\system32");
}

void DriveC::Mount() const
{
    standin::SetDriveC(m_root.Path());
}

std::string DriveC::Native(const std::string& windowsPath) const
{
    return standin::NativePath(m_root.Path(), windowsPath);
}

void DriveC::MakeFolder(const std::string& windowsPath) const
{
    std::filesystem::create_directory(Native(windowsPath));
}

void DriveC::PutFile(const std::string& windowsPath, const std::string& bytes) const
{
    WriteFile(Native(windowsPath), bytes);
}

std::map<std::string, std::string> DriveC::Contents() const
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root.Path())) {
        // A relative path such as Windows/Temp becomes C:\Windows\Temp once its slashes are turned
        // into backslashes.
        std::string path = "C:\\" + std::filesystem::relative(entry.path(), m_root.Path()).string();
        for (char& ch : path)
            if (ch == '/')
                ch = '\\';
        // A folder gets the marker instead of bytes, so comparing two snapshots also catches an
        // added or removed empty folder.
        contents[path] = entry.is_directory() ? kFolderEntry : ReadFile(entry.path().string());
    }
    return contents;
}
