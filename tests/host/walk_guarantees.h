// The guarantees the launcher keeps in every run, however its calls fail,
// as the fault walk reads them from the stand-in after one run.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "drive_c.h"

// What a path's run is to do where no fault changes it.
struct WalkExpectation
{
    int edition;                                  // the edition the probe finds: 32, 64, or 0 for none
    std::string installedProduct;                 // a product code installed beforehand, or empty
    std::map<int, std::string> packages;          // each edition's package, by its bits
    std::vector<std::string> launcherEnvironment; // what the launcher got, "name=value"
    std::vector<std::string> machineEnvironment;  // the machine's variables, as CreateEnvironmentBlock has them
};

// A fault armed for a run: the call by its name and occurrence.
typedef std::pair<std::string, int> Call;

// The run's outcome and each guarantee it broke, one a line.
struct RunVerdict
{
    std::string outcome; // "launched", "box" or "no box", and ", a release refused" where one was
    std::vector<std::string> broken;
};

// After a run from the executable's entry that ended with exitCode: the
// drive as it was before, the faults armed and the fallible calls made.
// Ends with the machine's restart, whose outcome the box's words are
// checked against.
RunVerdict JudgeRun(const WalkExpectation& expected, int exitCode, const std::map<std::string, std::string>& before,
                    const DriveC& drive, const std::vector<Call>& faulted, const std::vector<Call>& calls);
