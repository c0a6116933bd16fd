// The release's version: BATTOOLS_VERSION, a string literal that the build defines from the
// project's version in CMakeLists.txt, so that texts can be joined with it at compile time.
#pragma once

#ifndef BATTOOLS_VERSION
#error "the build defines BATTOOLS_VERSION"
#endif
