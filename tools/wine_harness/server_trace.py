"""What Wine's server trace (WINEDEBUG=+server) shows of a program's run:
the folders it created with a security descriptor, the processes it
started with their image, command line, current directory and
environment, and the files that it and every process it started wrote."""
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
_NEW_PROCESS = re.compile(r"^(\w+): new_process\( .*?, flags=([0-9a-f]+), .*?info=\{(.*?)\}, env=" + _TEXT, re.M)
_INFO = re.compile(r"(\w+)=(" + _TEXT + r"|[0-9a-f]+)")

# Lines that tell which process a thread belongs to and which started which.
_FIRST_THREAD_REPLY = re.compile(r"^(\w+): init_first_thread\(\) = 0 \{ pid=(\w+),")
_OWN_THREAD_REQUEST = re.compile(r"^(\w+): new_thread\( process=ffffffff,")
_THREAD_REPLY = re.compile(r"^(\w+): new_thread\(\) = 0 \{ tid=(\w+),")
_PROCESS_REQUEST = re.compile(r"^(\w+): new_process\( .*?imagepath=" + _TEXT + r",cmdline=" + _TEXT)
_PROCESS_REPLY = re.compile(r"^(\w+): new_process\(\) = 0 \{ info=\w+, pid=(\w+),")
_FILE_REQUEST = re.compile(r"^(\w+): create_file\( access=([0-9a-f]+), sharing=\w+, create=(\d+), "
                           r".*?objattr=\{.*?,name=" + _TEXT + r"\}")

FILE_OPEN = 1
FILE_CREATE = 2
# Any right to change a file's data, attributes or security, or to delete it.
WRITE_RIGHTS = 0x2 | 0x4 | 0x10 | 0x100 | 0x10000 | 0x40000 | 0x80000 | 0x10000000 | 0x40000000
FILE_DIRECTORY_FILE = 0x1
PROCESS_CREATE_FLAGS_INHERIT_HANDLES = 0x4


def _starts_wine_session(image, command_line):
    """Wine's own start of a session, which the first process of a prefix
    (wineboot --init), or of a new user (explorer /desktop), makes before
    the program's own code runs."""
    image = image.lower()
    return image.endswith("\\wineboot.exe") or (image.endswith("\\explorer.exe") and "/desktop" in command_line)


def _unescape(text):
    return re.sub(r"\\(x[0-9a-fA-F]{1,4}|.)",
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x" and len(m.group(1)) > 1
                  else {"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(m.group(1), m.group(1)), text)


def _windows_path(name):
    path = _unescape(name)
    return path[4:] if path.startswith("\\??\\") else path


def _reply_status(text, thread, request, start):
    """The status of the thread's first reply to the request after start."""
    reply = re.compile(r"^%s: %s\(\) = (\w+)" % (thread, request), re.M).search(text, start)
    return reply[1] if reply else None


def _started_handles(text, thread, start):
    """The process and thread handles that the thread got for the process it
    asked for at start: the server's replies to new_process and to the
    new_thread of that process."""
    process = re.compile(r"^%s: new_process\(\) = (\w+) \{ info=\w+, pid=\w+, handle=(\w+)" % thread, re.M).search(
        text, start)
    if process is None or process[1] != "0":
        return None, None
    first_thread = re.compile(r"^%s: new_thread\( process=%s,.*\n(?:.*\n)*?%s: new_thread\(\) = 0 \{ tid=\w+, "
                              r"handle=(\w+)" % (thread, process[2], thread), re.M).search(text, process.end())
    return int(process[2], 16), int(first_thread[1], 16) if first_thread else None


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
    environment: list  # "name=value", in the block's order
    process_handle: int = None  # the handles the starting program got, None when the start failed
    thread_handle: int = None

    @property
    def variables(self):
        """The environment by name."""
        return dict(entry.split("=", 1) for entry in self.environment)


class ServerTrace:
    def __init__(self, text, unix_pid):
        """The trace of the program whose process has that Unix process id;
        a trace without it cannot show what the program did, or did not do."""
        self.text = text
        self.main_thread = next((thread for thread, pid in _FIRST_THREAD.findall(text) if int(pid) == unix_pid), None)
        if self.main_thread is None:
            raise AssertionError(f"the server trace ({len(text)} characters) does not show process {unix_pid}")

    def created_folders(self):
        """Every folder created anew (FILE_CREATE) with a security descriptor,
        in order: only those the server answered with success."""
        folders = []
        for match in _CREATE_FOLDER.finditer(self.text):
            thread, create, options, sd, name = match.groups()
            if int(create) != FILE_CREATE or not int(options, 16) & FILE_DIRECTORY_FILE:
                continue
            parts = _DESCRIPTOR.match(sd)
            if parts is None or _reply_status(self.text, thread, "create_file", match.end()) != "0":
                continue
            control, owner, group, dacl = parts.groups()
            aces = [(kind, int(flags, 16), int(mask, 16), sid) for kind, flags, mask, sid in _ACE.findall(dacl)]
            folders.append(Folder(thread, _windows_path(name), Descriptor(int(control, 16), owner, group, aces)))
        return folders

    def started_processes(self):
        """Every process that a program of the run started, in order."""
        processes = []
        for match in _NEW_PROCESS.finditer(self.text):
            thread, flags, info, environment = match.groups()
            fields = {key: _unescape(text) if value.startswith('L"') else value
                      for key, value, text in _INFO.findall(info)}
            handles = _started_handles(self.text, thread, match.end())
            processes.append(Process(thread, fields["imagepath"], fields["cmdline"], fields["curdir"],
                                     bool(int(flags, 16) & PROCESS_CREATE_FLAGS_INHERIT_HANDLES),
                                     int(fields["flags"], 16), int(fields["show"]),
                                     [entry for entry in _unescape(environment).split("\0") if entry], *handles))
        return processes

    def opened_by_the_program(self):
        """Every file and folder the program itself created or opened, by path."""
        return [_windows_path(name) for thread, name in _OPEN_FILE.findall(self.text) if thread == self.main_thread]

    def written_by_the_run(self):
        """Every file or folder that the program, or any process it started
        and theirs in turn, created, could create, or opened with a right to
        change or delete it, by path; without Wine's session start and what
        that starts."""
        process_of, ours, asked_for_own_thread, image_asked = {}, set(), set(), {}
        written = []
        for line in self.text.splitlines():
            if (match := _FIRST_THREAD_REPLY.match(line)):
                process_of[match[1]] = match[2]
                if match[1] == self.main_thread:
                    ours.add(match[2])
            elif (match := _OWN_THREAD_REQUEST.match(line)):
                asked_for_own_thread.add(match[1])
            elif (match := _THREAD_REPLY.match(line)):
                if match[1] in asked_for_own_thread:
                    asked_for_own_thread.discard(match[1])
                    process_of[match[2]] = process_of.get(match[1])
            elif (match := _PROCESS_REQUEST.match(line)):
                image_asked[match[1]] = (_unescape(match[2]), _unescape(match[3]))
            elif (match := _PROCESS_REPLY.match(line)):
                image, command_line = image_asked.pop(match[1], ("", ""))
                if process_of.get(match[1]) in ours and not _starts_wine_session(image, command_line):
                    ours.add(match[2])
            elif (match := _FILE_REQUEST.match(line)) and process_of.get(match[1]) in ours:
                if int(match[2], 16) & WRITE_RIGHTS or int(match[3]) != FILE_OPEN:
                    written.append(_windows_path(match[4]))
        return written

    def created_by_the_program(self):
        """The folders the program itself created with a descriptor."""
        return [folder for folder in self.created_folders() if folder.thread == self.main_thread]

    def started_by_the_program(self):
        """The processes the program itself started, without Wine's start
        of a session."""
        return [process for process in self.started_processes()
                if process.thread == self.main_thread and not _starts_wine_session(process.image, process.command_line)]
