// The host's checks: each CHECK prints a line when it fails and is counted;
// the host ends with "N passed, N failed".
#pragma once

#include <stdio.h>

extern int g_passed;
extern int g_failed;
extern const char* g_case; // the case being run, for the failure lines

#define CHECK(cond, ...)                                                                                     \
    do {                                                                                                     \
        if (cond) {                                                                                          \
            ++g_passed;                                                                                      \
        } else {                                                                                             \
            ++g_failed;                                                                                      \
            printf("FAIL %s (%s:%d): %s: ", g_case, __FILE__, __LINE__, #cond);                              \
            printf(__VA_ARGS__);                                                                             \
            printf("\n");                                                                                    \
            fflush(stdout);                                                                                  \
        }                                                                                                    \
    } while (0)
