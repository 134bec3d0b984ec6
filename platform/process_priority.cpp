#include "platform/process_priority.h"

#include <sys/resource.h>

#include <cerrno>

void raise_process_priority()
{
    // From the highest nice level down to the current one, the first the system allows.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (current == -1 && errno != 0)
        return;
    for (int nice = -20; nice < current; ++nice)
        if (setpriority(PRIO_PROCESS, 0, nice) == 0)
            return;
}
