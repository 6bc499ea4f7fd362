"""The real executable's calls to Windows Installer, the kernel's folder,
file, resource, environment and process services, advapi32, userenv and
the message box, read from Wine's relay trace: the same sequence the host
tests assert on the stand-in. And the loader's restrictions, made before
any library is loaded."""
import re
import unittest

import pefile

from wine_harness import relay, settings
from wine_harness.scenario import (MSIEXEC, PACKAGE_NAME, POLISH_TEXT, PRODUCT_X86, REINSTALL_PROPERTIES,
                                   LauncherScenario)

FUNCTIONS = ["MsiLocateComponentA", "MsiEnumRelatedProductsA", "MsiEnumProductsA", "GetSystemWindowsDirectoryA",
             "GetSystemWindowsDirectoryW", "OpenProcessToken", "GetTokenInformation", "IsWellKnownSid",
             "ConvertStringSecurityDescriptorToSecurityDescriptorA", "SystemFunction036", "CreateDirectoryA",
             "LocalFree", "FindResourceA", "LoadResource", "SizeofResource", "LockResource", "CreateFileA",
             "WriteFile", "CloseHandle", "GetSystemDirectoryA", "SetEnvironmentVariableW",
             "CreateEnvironmentBlock", "DestroyEnvironmentBlock", "GetEnvironmentVariableW", "CreateProcessA",
             "MessageBoxA"]
LOADER = ["SetDefaultDllDirectories", "SetProcessMitigationPolicy", "GetSystemDirectoryW", "LoadLibraryExA",
          "LoadLibraryExW"]
MARKERS_TO_32 = ["{ECCC8A38-7855-46CA-88FB-3BAA7CD95E56}", "{CC29EA4B-7BC2-11D1-A921-00A0C91E2AA2}",
                 "{3CE26368-6322-4ABF-B11B-458F5C450D0F}", "{0638C49D-BB8B-4CD1-B191-055E8F325736}"]
POLISH_32 = settings.IDENTITY["x86"]["polishUpgradeCode"]
# Each is there under Wine: its length asked, then its value.
USER_VARIABLES = ["USERNAME", "USERDOMAIN", "USERPROFILE", "HOMEDRIVE", "HOMEPATH", "APPDATA", "LOCALAPPDATA"]
ADMIN_ONLY = "O:BAG:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800
PROCESS_IMAGE_LOAD_POLICY = 10


def quoted(text):
    return "null" if text is None else '"' + text.replace("\n", "\\n") + '"'


class Names:
    """Names a value by the call that returned it: "token", "file", ..."""

    def __init__(self):
        self.values = {}

    def __setitem__(self, name, value):
        self.values[name] = value

    def __call__(self, value, *candidates):
        return next((name for name in candidates if self.values.get(name) == value), hex(value))


def describe(calls, image_base, started=()):
    """The calls in the words of the host tests' log. The framework's loads
    of the system libraries are not traced: the host tests load them before
    the run. The started processes' handles, which come back in memory, are
    named by the server's answer."""
    names, lines = Names(), []
    names["module"] = image_base
    started = iter(started)
    for call in calls:
        v, t, f = call.values, call.texts, call.function
        if f == "MsiLocateComponentA":
            line = f"MsiLocateComponentA({quoted(t[0])})"
        elif f == "MsiEnumRelatedProductsA":
            line = f"MsiEnumRelatedProductsA({quoted(t[0])}, {v[1]}, {v[2]})"
        elif f == "MsiEnumProductsA":
            line = f"MsiEnumProductsA({v[0]})"
        elif f in ("GetSystemWindowsDirectoryA", "GetSystemWindowsDirectoryW", "GetSystemDirectoryA"):
            line = f"{f}({v[1]})"
        elif f == "OpenProcessToken":
            line = f"OpenProcessToken({'current' if v[0] == 0xFFFFFFFF else hex(v[0])}, {hex(v[1])})"
        elif f == "GetTokenInformation":
            # Handles written to memory are named by their first use.
            names["token"] = v[0]
            line = f"GetTokenInformation(token, {v[1]})"
        elif f == "IsWellKnownSid":
            line = f"IsWellKnownSid({v[1]})"
        elif f == "ConvertStringSecurityDescriptorToSecurityDescriptorA":
            line = f"ConvertStringSecurityDescriptorToSecurityDescriptorA({quoted(t[0])}, {v[1]})"
        elif f == "SystemFunction036":
            line = f"RtlGenRandom({v[1]} bytes)"
        elif f == "CreateDirectoryA":
            line = f"CreateDirectoryA({quoted(t[0])}, {'security' if v[1] else 'null'})"
        elif f == "LocalFree":
            line = "LocalFree(descriptor)"
        elif f == "FindResourceA":
            names["found"] = call.result
            line = f"FindResourceA({names(v[0], 'module')}, #{v[1]}, {quoted(t[2])})"
        elif f == "LoadResource":
            names["loaded"] = call.result
            line = f"LoadResource({names(v[0], 'module')}, {names(v[1], 'found')})"
        elif f == "SizeofResource":
            line = f"SizeofResource({names(v[0], 'module')}, {names(v[1], 'found')}) -> {call.result}"
        elif f == "LockResource":
            names["bytes"] = call.result
            line = f"LockResource({names(v[0], 'loaded')})"
        elif f == "CreateFileA":
            names["file"] = call.result
            line = f"CreateFileA({quoted(t[0])}, {hex(v[1])}, {hex(v[2])}, {v[3]}, {v[4]}, {hex(v[5])}, {v[6]})"
        elif f == "WriteFile":
            # The bytes go out straight from the locked resource, whole.
            line = f"WriteFile({names(v[0], 'file')}, {names(v[1], 'bytes')}, {v[2]}, {v[4]})"
        elif f == "CloseHandle":
            line = f"CloseHandle({names(v[0], 'thread', 'process', 'file', 'token')})"  # the latest first: reused
        elif f == "SetEnvironmentVariableW":
            line = f"SetEnvironmentVariableW({quoted(t[0])}, {quoted(t[1])})"
        elif f == "CreateEnvironmentBlock":
            line = f"CreateEnvironmentBlock({v[1]}, {v[2]})"
        elif f == "DestroyEnvironmentBlock":
            line = "DestroyEnvironmentBlock(environment)"
        elif f == "GetEnvironmentVariableW":
            line = f"GetEnvironmentVariableW({quoted(t[0])}, {'room' if v[2] else 0})"
        elif f == "CreateProcessA":
            process = next(started)
            names["process"], names["thread"] = process.process_handle, process.thread_handle
            line = (f"CreateProcessA({quoted(t[0])}, {quoted(t[1])}, {v[2]}, {v[3]}, {v[4]}, {hex(v[5])}, "
                    f"{'environment' if v[6] else 0}, {quoted(t[7])})")
        else:
            line = f"MessageBoxA({v[0]}, {quoted(t[1])}, {quoted(t[2])}, {hex(v[3])})"
        lines.append(line)
    return lines


def deployment(size, reinstall):
    """From the Windows folder to the launch: the folder is the run's own,
    so the tests put in the name that the run drew."""
    path = "$FOLDER\\" + PACKAGE_NAME
    command = f'"{MSIEXEC}" /i "{path}"' + (REINSTALL_PROPERTIES if reinstall else "")
    return ["GetSystemWindowsDirectoryA(260)", "GetSystemWindowsDirectoryW(1024)", "OpenProcessToken(current, 0x8)",
            "GetTokenInformation(token, 1)", "IsWellKnownSid(22)", "CloseHandle(token)",
            f'ConvertStringSecurityDescriptorToSecurityDescriptorA("{ADMIN_ONLY}", 1)', "RtlGenRandom(16 bytes)",
            'CreateDirectoryA("$FOLDER", security)', "LocalFree(descriptor)", 'FindResourceA(module, #129, "MSI")',
            "LoadResource(module, found)", f"SizeofResource(module, found) -> {size}", "LockResource(loaded)",
            f'CreateFileA("{path}", 0x40000000, 0x1, 0, 1, 0x80, 0)', f"WriteFile(file, bytes, {size}, 0)",
            "CloseHandle(file)", "GetSystemDirectoryA(260)", "GetSystemWindowsDirectoryW(1024)",
            'SetEnvironmentVariableW("SystemRoot", "C:\\windows")', 'SetEnvironmentVariableW("SystemDrive", "C:")',
            "CreateEnvironmentBlock(0, 0)", "DestroyEnvironmentBlock(environment)"] + [
            f'GetEnvironmentVariableW("{name}", {room})' for name in USER_VARIABLES for room in (0, "room")] + [
            f"CreateProcessA({quoted(MSIEXEC)}, {quoted(command)}, 0, 0, 0, 0x4000400, environment, \"$FOLDER\")",
            "CloseHandle(thread)", "CloseHandle(process)"]


class RelayScenario(LauncherScenario):
    def traced_calls(self, functions=FUNCTIONS, **launch):
        relay.enable(self.prefix, functions)
        run = self.launch(debug="+relay", **launch)
        pe = pefile.PE(str(settings.LAUNCHER), fast_load=True)
        base, size = pe.OPTIONAL_HEADER.ImageBase, pe.OPTIONAL_HEADER.SizeOfImage
        return relay.calls_from(run.trace, run.server.main_thread, base, size), base, run.server

    def assertDeploys(self, reinstall, walk):
        calls, base, server = self.traced_calls(expect_box=False)
        self.close_installer()
        lines = describe(calls, base, server.started_by_the_program())
        folder = next(call.texts[0] for call in calls if call.function == "CreateDirectoryA")
        expected = ([f'MsiLocateComponentA("{code}")' for code in MARKERS_TO_32] +
                    [f'MsiEnumRelatedProductsA("{POLISH_32}", 0, 0)'] +
                    [f"MsiEnumProductsA({i})" for i in range(walk)] +
                    deployment(settings.PACKAGE_X86.stat().st_size, reinstall))
        self.assertEqual([line.replace("$FOLDER", folder) for line in expected], lines)
        self.assertRegex(folder, r"^C:\\windows\\Temp\\Quenfold-[0-9a-f]{32}$")


class FreshAndReinstall(RelayScenario):
    machine = "outlook32"

    def test_fresh_installation(self):
        self.assertDeploys(reinstall=False, walk=len(self.prefix.products()) + 1)

    def test_reinstallation(self):
        self.register_product(32)
        self.assertDeploys(reinstall=True, walk=self.prefix.products().index(PRODUCT_X86) + 1)

    def test_loader_is_restricted_before_any_library_is_loaded(self):
        calls, _, _ = self.traced_calls(functions=LOADER, expect_box=False)
        self.close_installer()
        first_load = [call.function for call in calls].index("LoadLibraryExW")
        self.assertEqual([("SetDefaultDllDirectories", [LOAD_LIBRARY_SEARCH_SYSTEM32]),
                          ("SetProcessMitigationPolicy", PROCESS_IMAGE_LOAD_POLICY, 4)],
                         [(calls[0].function, calls[0].values),
                          (calls[1].function, calls[1].values[0], calls[1].values[2])])
        self.assertEqual(3, first_load)
        # Each by the system directory's wide name, asked for right before,
        # never by a narrow one.
        loads = [call for call in calls if call.function == "LoadLibraryExW"]
        self.assertEqual(["user32.dll", "msi.dll", "advapi32.dll", "userenv.dll"],
                         [call.texts[0].rsplit("\\", 1)[-1].lower() for call in loads])
        self.assertTrue(all(re.fullmatch(r"C:\\windows\\system32\\\w+\.dll", call.texts[0], re.I)
                            and call.values[2] == LOAD_LIBRARY_SEARCH_SYSTEM32 for call in loads),
                        [(call.texts[0], hex(call.values[2])) for call in loads])
        functions = [call.function for call in calls]
        self.assertEqual(["GetSystemDirectoryW"] * len(loads),
                         [functions[index - 1] for index, function in enumerate(functions)
                          if function == "LoadLibraryExW"])
        self.assertNotIn("LoadLibraryExA", functions)


class PolishRefusal(RelayScenario):
    machine = "outlook32-polish32"

    def test_only_the_polish_check_and_the_message(self):
        calls, base, _ = self.traced_calls()
        self.assertEqual([f'MsiLocateComponentA("{code}")' for code in MARKERS_TO_32] +
                         [f'MsiEnumRelatedProductsA("{POLISH_32}", 0, 0)',
                          f'MessageBoxA(0, "{POLISH_TEXT}", "Q7QuenfoldSetupBootEN", 0x30)'],
                         describe(calls, base))


if __name__ == "__main__":
    unittest.main()
