// What a program needs only before it starts a child.
#pragma once

// Code or constants ("text" or "rodata") that run only before a child starts: the DOS link puts
// them last in the image, where a program that shrinks its block before EXEC gives them back.
// The host build (64-bit) keeps everything in one place.
#if defined(__i386__)
#define PLATFORM_START_ONLY(kind) [[gnu::section(".startonly." kind)]]
#else
#define PLATFORM_START_ONLY(kind)
#endif
