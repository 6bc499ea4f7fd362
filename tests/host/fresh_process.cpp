/*
 * Runs a callback in a forked child, so the child starts without the per-process loading that
 * later code in the parent would do. The child's string comes back over a pipe. If there is no
 * answer, the result is a text naming why: no pipe, no child, or the child's exit status.
 */
#include "fresh_process.h"

#include <sys/wait.h>
#include <unistd.h>

std::string InFreshProcess(const std::function<std::string()>& body)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return "no child process";
    }
    if (child == 0) {
        close(channel[0]);
        std::string answer = body();
        for (size_t done = 0; done < answer.size();) {
            ssize_t written = write(channel[1], answer.data() + done, answer.size() - done);
            // A write that fails or moves nothing ends the child with status 2, which the parent
            // reports instead of a partial answer.
            if (written <= 0)
                _exit(2);
            done += static_cast<size_t>(written);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string answer;
    char chunk[4096];
    for (ssize_t got; (got = read(channel[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child process ended with status " + std::to_string(status);
    return answer;
}
