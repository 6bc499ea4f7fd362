/* Another program of the user's downloads, which loads a library by its
   bare name, as many programs do: the name given on its command line. Its
   exit code is 0 when a library was loaded. It shows that a library planted
   beside a program is taken where nothing keeps it out. */
#include <windows.h>

/* The command line after the program's own name, quoted or not. */
static const char* FirstArgument(const char* line)
{
    if (*line == '"') {
        for (++line; *line != '\0' && *line != '"'; ++line)
            ;
        if (*line == '"')
            ++line;
    } else {
        for (; *line != '\0' && *line != ' ' && *line != '\t'; ++line)
            ;
    }
    for (; *line == ' ' || *line == '\t'; ++line)
        ;
    return line;
}

void WINAPI LoadByNameStart(void)
{
    /* Ended here: no run time returns the entry point's value for us. */
    ExitProcess(LoadLibraryA(FirstArgument(GetCommandLineA())) != NULL ? 0 : 1);
}
