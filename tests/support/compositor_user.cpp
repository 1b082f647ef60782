/*
 * Prefixes a root test's command line with setpriv to switch user and group, and changes the owner
 * of the files that user needs.
 */
#include "tests/support/compositor_user.h"
#include "tests/support/child_process.h"

#include <cstdio>
#include <unistd.h>

std::vector<std::string> AsCompositorUser(std::vector<std::string> argv) {
    if (geteuid() == 0) {
        std::string user = std::to_string(kCompositorUser);
        argv.insert(argv.begin(),
                    {"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups"});
    }
    // Done after the insert, so for root setpriv is what gets looked up. argv must not be empty.
    if (argv[0].find('/') == std::string::npos)
        argv[0] = FindOnPath(argv[0]);
    return argv;
}

void GiveToCompositorUser(const std::string& path) {
    if (geteuid() == 0 && chown(path.c_str(), kCompositorUser, kCompositorUser) != 0)
        std::perror(path.c_str());
}
