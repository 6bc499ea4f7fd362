"""What Wine's server trace (WINEDEBUG=+server) shows of a program's run:
the folders it created with a security descriptor, and the processes it
started with their image, command line and current directory."""
import dataclasses
import re

_TEXT = r'L"((?:[^"\\]|\\.)*)"'
_FIRST_THREAD = re.compile(r"^(\w+): init_first_thread\( unix_pid=(\d+),", re.M)
_CREATE_FOLDER = re.compile(
    r"^(\w+): create_file\( access=\w+, sharing=\w+, create=(\d+), options=([0-9a-f]+), attrs=\w+, "
    r"objattr=\{rootdir=\w+,attributes=\w+,sd=\{(.*)\},name=" + _TEXT + r"\}", re.M)
_DESCRIPTOR = re.compile(r"^control=([0-9a-f]+),owner=([^,]*),group=([^,]*),sacl=\{.*?\},dacl=\{(.*)\}$")
_ACE = re.compile(r"\{type=(\w+),flags=([0-9a-f]+),mask=([0-9a-f]+),sid=([^}]*)\}")
_OPEN_FILE = re.compile(r"^(\w+): create_file\( .*?objattr=\{.*?,name=" + _TEXT + r"\}", re.M)
_NEW_PROCESS = re.compile(r"^(\w+): new_process\( .*?, flags=([0-9a-f]+), .*?info=\{(.*?)\}, env=", re.M)
_INFO = re.compile(r"(\w+)=(" + _TEXT + r"|[0-9a-f]+)")

FILE_CREATE = 2
FILE_DIRECTORY_FILE = 0x1
PROCESS_CREATE_FLAGS_INHERIT_HANDLES = 0x4


def _unescape(text):
    return re.sub(r"\\(x[0-9a-fA-F]{1,4}|.)",
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x" and len(m.group(1)) > 1
                  else {"n": "\n", "r": "\r", "t": "\t"}.get(m.group(1), m.group(1)), text)


@dataclasses.dataclass
class Descriptor:
    control: int
    owner: str
    group: str
    dacl: list  # (type, flags, mask, sid) for each entry, in order


@dataclasses.dataclass
class Folder:
    thread: str
    path: str  # a Windows path
    descriptor: Descriptor


@dataclasses.dataclass
class Process:
    thread: str
    image: str
    command_line: str
    directory: str
    inherits_handles: bool
    startup_flags: int
    show: int


class ServerTrace:
    def __init__(self, text, unix_pid):
        """The trace of the program whose process has that Unix process id;
        a trace without it cannot show what the program did, or did not do."""
        self.text = text
        self.main_thread = next((thread for thread, pid in _FIRST_THREAD.findall(text) if int(pid) == unix_pid), None)
        if self.main_thread is None:
            raise AssertionError(f"the server trace ({len(text)} characters) does not show process {unix_pid}")

    def created_folders(self):
        """Every folder created anew (FILE_CREATE) with a security descriptor, in order."""
        folders = []
        for thread, create, options, sd, name in _CREATE_FOLDER.findall(self.text):
            if int(create) != FILE_CREATE or not int(options, 16) & FILE_DIRECTORY_FILE:
                continue
            parts = _DESCRIPTOR.match(sd)
            if parts is None:
                continue
            control, owner, group, dacl = parts.groups()
            aces = [(kind, int(flags, 16), int(mask, 16), sid) for kind, flags, mask, sid in _ACE.findall(dacl)]
            path = _unescape(name)
            folders.append(Folder(thread, path[4:] if path.startswith("\\??\\") else path,
                                  Descriptor(int(control, 16), owner, group, aces)))
        return folders

    def started_processes(self):
        """Every process that a program of the run started, in order."""
        processes = []
        for thread, flags, info in _NEW_PROCESS.findall(self.text):
            fields = {key: _unescape(text) if value.startswith('L"') else value
                      for key, value, text in _INFO.findall(info)}
            processes.append(Process(thread, fields["imagepath"], fields["cmdline"], fields["curdir"],
                                     bool(int(flags, 16) & PROCESS_CREATE_FLAGS_INHERIT_HANDLES),
                                     int(fields["flags"], 16), int(fields["show"])))
        return processes

    def opened_by_the_program(self):
        """Every file and folder the program itself created or opened, by path."""
        paths = [_unescape(name) for thread, name in _OPEN_FILE.findall(self.text) if thread == self.main_thread]
        return [path[4:] if path.startswith("\\??\\") else path for path in paths]

    def created_by_the_program(self):
        """The folders the program itself created with a descriptor."""
        return [folder for folder in self.created_folders() if folder.thread == self.main_thread]

    def started_by_the_program(self):
        """The processes the program itself started, without the start of
        Wine's session (wineboot --init) that the first process of a prefix
        makes before the program's own code runs."""
        return [process for process in self.started_processes()
                if process.thread == self.main_thread
                and not process.image.lower().endswith("\\wineboot.exe")]
