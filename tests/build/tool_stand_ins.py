"""Stand-ins for the tools the build runs, given to it as QUENFOLD_OSSLSIGNCODE,
QUENFOLD_OPENSSL or QUENFOLD_P11TOOL: one that records each command line
and runs the real tool, and one that never answers, as a tool waiting on a
token that waits for a touch no one gives."""
import pathlib
import shutil


def script(path, text):
    path = pathlib.Path(path)
    path.write_text("#!/bin/sh\n" + text)
    path.chmod(0o755)
    return path


def recording(folder, tool):
    """A stand-in that appends each command line to folder/<tool>.log, then runs the tool; (its path, the log)."""
    log = pathlib.Path(folder) / f"{tool}.log"
    stand_in = script(pathlib.Path(folder) / f"recording-{tool}",
                      f'echo "$*" >> "{log}"\nexec "{shutil.which(tool)}" "$@"\n')
    return stand_in, log



def silent(folder, tool):
    """A stand-in that never answers; one process, so that ending it ends all of it."""
    return script(pathlib.Path(folder) / f"silent-{tool}", "exec sleep 600\n")
