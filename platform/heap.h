// How the C library's heap gives memory back to the system.
#pragma once

// Keeps freed heap for the next frame instead of handing it back at once. The software GL driver
// allocates working memory for every frame and frees it at the frame's end; with the C library's
// defaults that memory went back to the system every frame and every page of it faulted in afresh on
// the next. Blocks under 32 MB now come from the heap, and up to 64 MB free at its top is kept.
void keep_freed_heap();
