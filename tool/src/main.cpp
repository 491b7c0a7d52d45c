// poweroff: powers off, or aborts the pending shutdown of, one remote PC.
#include "InputChecks.h"

#include <cstdio>

int main()
{
    std::fputs("usage: poweroff -a \\\\PC\n"
               "       poweroff -f -k -t SECONDS \\\\PC\n"
               "       poweroff -f -k -t SECONDS -m MESSAGE \\\\PC\n",
               stderr);
    return 2;
}
