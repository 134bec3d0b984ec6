#include "platform/heap.h"

#include <malloc.h>

void keep_freed_heap()
{
    // glibc's own limits once its sliding thresholds have grown as far as they go on 64-bit systems.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}
