// The "FreeMemory" probe: finds, to a megabyte, the largest block the system heap will give, up to
// 512 MB, freeing every block at once. Run between two loading stages, it makes the system commit
// and release what it can.
#pragma once

// Tries to allocate a block of `megabytes` MB, frees it at once, and says whether it was given.
using try_allocate_t = bool (*)(unsigned megabytes);

// Asks the system heap through malloc (never operator new, so a refusal is an answer and not an
// out-of-memory report). The block's pages are never touched: where the system overcommits, a
// promise it cannot keep would otherwise get the process killed.
bool try_system_allocation(unsigned megabytes);

// The largest size in MB that `try_allocate` gave (0 when not even 1 MB): from 512 MB down by
// halving until a block is given, then halving the interval up to twice that size.
unsigned probe_free_memory(try_allocate_t try_allocate = try_system_allocation);
