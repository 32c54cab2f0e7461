// stb's PNG decoder built into the picture fuzzer, so that its coverage guides the fuzzer (the
// system's library is not instrumented); it stands in for the library's functions in that
// program alone.
#pragma clang diagnostic ignored "-Weverything"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
