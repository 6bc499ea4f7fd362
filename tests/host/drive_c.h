// A scratch folder to serve as the stand-in's drive C:, holding the Windows
// folders a deployment needs.
#pragma once

#include <map>
#include <string>

#include "scratch_dir.h"

class DriveC
{
public:
    // C:\Windows\Temp and C:\Windows\system32; Mount makes it the stand-in's.
    DriveC();
    void Mount() const;

    std::string Native(const std::string& windowsPath) const;
    void MakeFolder(const std::string& windowsPath) const;
    void PutFile(const std::string& windowsPath, const std::string& bytes) const;

    // Everything on the drive by Windows path: a folder as "<folder>" and a
    // file as its bytes.
    std::map<std::string, std::string> Contents() const;

private:
    ScratchDir m_root;
};

extern const char kFolderEntry[];
// The stand-in's random generator counts from 0x00 unless told otherwise:
// the first folder a deployment makes is named after the bytes 00 to 0f.
extern const char kFirstFolderName[];
