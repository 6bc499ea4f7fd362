// The framework's forwarders load their libraries and look up their
// functions once per process. A run that must start with none loaded runs
// in a child of a test process that never ran the launcher.
#pragma once

#include <functional>
#include <string>

// Runs body in a child process and returns what it returned, or why the
// child gave nothing.
std::string InFreshProcess(const std::function<std::string()>& body);
