// The commands of qar. Each returns the process's exit code; a fatal report ends a command early
// and makes it 1.
#pragma once

int pack(const char* directory, const char* archive);
int list(const char* archive);
int extract(const char* archive, const char* directory);
int verify(const char* archive);
