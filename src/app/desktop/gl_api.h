// The OpenGL functions the renderer uses, loaded by hand through the window's loader, and
// only those that OpenGL 3.3 core shares with OpenGL ES 3.0 / WebGL 2.
// NOTE: no system GL header is included; every name lives in namespace gl (gl::Clear).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gl {

using Enum = uint32_t;
using Uint = uint32_t;
using Int = int32_t;
using Sizei = int32_t;
using Bitfield = uint32_t;
using Float = float;
using Boolean = uint8_t;
using Char = char;
using Sizeiptr = std::ptrdiff_t;
using Intptr = std::ptrdiff_t;

// name, return type, parameters
#define QUARRIMO_GL_FUNCTIONS(X)                                                                 \
  X(Viewport, void, (Int x, Int y, Sizei w, Sizei h))                                            \
  X(Scissor, void, (Int x, Int y, Sizei w, Sizei h))                                             \
  X(Clear, void, (Bitfield mask))                                                                \
  X(ClearColor, void, (Float r, Float g, Float b, Float a))                                      \
  X(Enable, void, (Enum cap))                                                                    \
  X(Disable, void, (Enum cap))                                                                   \
  X(BlendFuncSeparate, void, (Enum srcRgb, Enum dstRgb, Enum srcA, Enum dstA))                   \
  X(DepthFunc, void, (Enum func))                                                                \
  X(DepthMask, void, (Boolean flag))                                                             \
  X(CullFace, void, (Enum mode))                                                                 \
  X(FrontFace, void, (Enum mode))                                                                \
  X(GetString, const uint8_t*, (Enum name))                                                      \
  X(GetIntegerv, void, (Enum name, Int * out))                                                   \
  X(GetError, Enum, ())                                                                          \
  X(Finish, void, ())                                                                            \
  X(ReadPixels, void, (Int x, Int y, Sizei w, Sizei h, Enum fmt, Enum type, void* out))          \
  X(PixelStorei, void, (Enum name, Int value))                                                   \
  X(GenTextures, void, (Sizei n, Uint * out))                                                    \
  X(DeleteTextures, void, (Sizei n, const Uint* ids))                                            \
  X(BindTexture, void, (Enum target, Uint id))                                                   \
  X(ActiveTexture, void, (Enum unit))                                                            \
  X(TexImage2D, void,                                                                            \
    (Enum target, Int level, Int internalFmt, Sizei w, Sizei h, Int border, Enum fmt, Enum type, \
     const void* data))                                                                          \
  X(TexSubImage2D, void,                                                                         \
    (Enum target, Int level, Int x, Int y, Sizei w, Sizei h, Enum fmt, Enum type,                \
     const void* data))                                                                          \
  X(TexParameteri, void, (Enum target, Enum name, Int value))                                    \
  X(TexImage3D, void,                                                                            \
    (Enum target, Int level, Int internalFmt, Sizei w, Sizei h, Sizei d, Int border, Enum fmt,   \
     Enum type, const void* data))                                                               \
  X(GenerateMipmap, void, (Enum target))                                                         \
  X(GenBuffers, void, (Sizei n, Uint * out))                                                     \
  X(DeleteBuffers, void, (Sizei n, const Uint* ids))                                             \
  X(BindBuffer, void, (Enum target, Uint id))                                                    \
  X(BufferData, void, (Enum target, Sizeiptr size, const void* data, Enum usage))                \
  X(BufferSubData, void, (Enum target, Intptr offset, Sizeiptr size, const void* data))          \
  X(GenVertexArrays, void, (Sizei n, Uint * out))                                                \
  X(DeleteVertexArrays, void, (Sizei n, const Uint* ids))                                        \
  X(BindVertexArray, void, (Uint id))                                                            \
  X(EnableVertexAttribArray, void, (Uint index))                                                 \
  X(VertexAttribPointer, void,                                                                   \
    (Uint index, Int size, Enum type, Boolean normalised, Sizei stride, const void* offset))     \
  X(CreateShader, Uint, (Enum type))                                                             \
  X(ShaderSource, void, (Uint shader, Sizei count, const Char* const* src, const Int* len))      \
  X(CompileShader, void, (Uint shader))                                                          \
  X(GetShaderiv, void, (Uint shader, Enum name, Int * out))                                      \
  X(GetShaderInfoLog, void, (Uint shader, Sizei max, Sizei * len, Char * log))                   \
  X(DeleteShader, void, (Uint shader))                                                           \
  X(CreateProgram, Uint, ())                                                                     \
  X(AttachShader, void, (Uint program, Uint shader))                                             \
  X(LinkProgram, void, (Uint program))                                                           \
  X(GetProgramiv, void, (Uint program, Enum name, Int * out))                                    \
  X(GetProgramInfoLog, void, (Uint program, Sizei max, Sizei * len, Char * log))                 \
  X(DeleteProgram, void, (Uint program))                                                         \
  X(UseProgram, void, (Uint program))                                                            \
  X(GetUniformLocation, Int, (Uint program, const Char* name))                                   \
  X(Uniform1i, void, (Int loc, Int v))                                                           \
  X(Uniform1f, void, (Int loc, Float v))                                                         \
  X(Uniform2f, void, (Int loc, Float a, Float b))                                                \
  X(Uniform3f, void, (Int loc, Float a, Float b, Float c))                                       \
  X(Uniform4f, void, (Int loc, Float a, Float b, Float c, Float d))                              \
  X(UniformMatrix4fv, void, (Int loc, Sizei n, Boolean transpose, const Float* m))               \
  X(DrawElements, void, (Enum mode, Sizei count, Enum type, const void* offset))                 \
  X(DrawArrays, void, (Enum mode, Int first, Sizei count))                                       \
  X(GenFramebuffers, void, (Sizei n, Uint * out))                                                \
  X(DeleteFramebuffers, void, (Sizei n, const Uint* ids))                                        \
  X(BindFramebuffer, void, (Enum target, Uint id))                                               \
  X(FramebufferTexture2D, void, (Enum target, Enum at, Enum texTarget, Uint id, Int level))      \
  X(CheckFramebufferStatus, Enum, (Enum target))                                                 \
  X(GenRenderbuffers, void, (Sizei n, Uint * out))                                               \
  X(DeleteRenderbuffers, void, (Sizei n, const Uint* ids))                                       \
  X(BindRenderbuffer, void, (Enum target, Uint id))                                              \
  X(RenderbufferStorage, void, (Enum target, Enum internalFmt, Sizei w, Sizei h))                \
  X(FramebufferRenderbuffer, void, (Enum target, Enum at, Enum rbTarget, Uint id))

// Each table row becomes a pointer type and an extern variable: the Clear row gives ClearFn, a
// pointer to a function taking a Bitfield, and gl::Clear of that type. The params column keeps its
// own parentheses, so a list with commas passes as one macro argument and can be pasted straight
// after the pointer. Calls go through these variables, so none may be made before Load has filled
// them.
#define QUARRIMO_GL_DECLARE(name, ret, params) \
  using name##Fn = ret(*) params;              \
  extern name##Fn name;
// Expanding inside namespace gl lets the rows use the short names Int, Enum and Sizei. These are
// declarations only, so each pointer still needs one definition in a source file. The table macro
// stays defined after this, so the same rows can be expanded again with another X.
QUARRIMO_GL_FUNCTIONS(QUARRIMO_GL_DECLARE)
#undef QUARRIMO_GL_DECLARE

using Proc = void (*)();
using ProcLoader = Proc (*)(const char* name);

// Loads every function above through `loader` (prefixing "gl"); false with the names that are
// missing. Call once after a context is current.
bool Load(ProcLoader loader, std::string& missing);

// Constants, with the values the two APIs share.
constexpr Enum kNoError = 0;
// These are bits, so one Clear can take both: 0x4000 | 0x0100 is 0x4100. The depth part writes
// nothing while DepthMask is off, and an enabled scissor test limits both.
constexpr Bitfield kColorBufferBit = 0x4000, kDepthBufferBit = 0x0100;
// Switches for Enable and Disable. They are context state and stay set until changed, so a pass
// that leaves one on affects the next.
constexpr Enum kBlend = 0x0BE2, kDepthTest = 0x0B71, kCullFaceCap = 0x0B44, kScissorTest = 0x0C11;
// Factors for BlendFuncSeparate. With source alpha 0.25 over an opaque target, kOne and
// kOneMinusSrcAlpha for the alpha pair give 0.25 + 0.75 = 1, while kSrcAlpha in place of kOne
// would give 0.0625 + 0.75 = 0.8125 and leave the target partly transparent.
constexpr Enum kSrcAlpha = 0x0302, kOneMinusSrcAlpha = 0x0303, kOne = 1;
// Arguments of three different calls: kLess and kLequal for DepthFunc, kBack for CullFace, kCcw
// for FrontFace. Geometry drawn again at the same depth passes kLequal but fails kLess.
constexpr Enum kLess = 0x0201, kLequal = 0x0203, kBack = 0x0405, kCcw = 0x0901;
// Names for GetString, whose result is unsigned bytes and needs a cast before use as text.
constexpr Enum kVendor = 0x1F00, kRenderer = 0x1F01, kVersion = 0x1F02;
// kRgba8 and kR8 say how the texture is stored, kRgba and kRed how the caller's pixels are laid
// out; TexImage2D takes one of each, and they must match.
constexpr Enum kRgba = 0x1908, kRgba8 = 0x8058, kRed = 0x1903, kR8 = 0x8229;
// An integer texture needs this pair together, with kUnsignedInt data of 12 bytes a texel. It
// cannot be filtered linearly, and the shader must read it through an unsigned sampler.
constexpr Enum kRgb32ui = 0x8D71, kRgbInteger = 0x8D98;
// Component types for vertex attributes and pixels. DrawElements takes only the unsigned ones as
// index types, and kUnsignedShort reaches no vertex beyond 65535.
constexpr Enum kByte = 0x1400, kUnsignedByte = 0x1401, kUnsignedShort = 0x1403,
               kUnsignedInt = 0x1405, kFloat = 0x1406;
// Row alignment in client memory, for ReadPixels (pack) and texture uploads (unpack). The default
// is 4, so a tightly packed kR8 image 5 texels wide would be read at 8 bytes a row and come out
// skewed unless the alignment is set to 1.
constexpr Enum kPackAlignment = 0x0D05, kUnpackAlignment = 0x0CF5;
// Texture units count up from kTexture0, so ActiveTexture takes kTexture0 + 3 for unit 3, while
// the sampler's Uniform1i takes the plain 3.
constexpr Enum kTexture2D = 0x0DE1, kTexture0 = 0x84C0;
// The default minifying filter reads mipmaps, so a texture with level 0 alone is incomplete until
// that filter or the highest level is set.
constexpr Enum kTextureMagFilter = 0x2800, kTextureMinFilter = 0x2801, kTextureWrapS = 0x2802,
               kTextureWrapT = 0x2803;
// For an array texture the depth given to TexImage3D counts layers, which mipmaps do not reduce:
// 16 by 16 with 8 layers becomes 8 by 8 with 8. A highest level of 2 would stop that chain at 4 by
// 4.
constexpr Enum kTexture2DArray = 0x8C1A, kTextureMaxLevel = 0x813D;
// Typed Int, unlike the other constants, because TexParameteri takes its value as Int.
// kNearestMipmapLinear is valid for the minifying filter only.
constexpr Int kLinear = 0x2601, kNearest = 0x2600, kClampToEdge = 0x812F, kRepeat = 0x2901,
              kNearestMipmapLinear = 0x2702;
// The bound vertex array remembers the element buffer binding, so unbinding the indices while it
// is bound detaches them. The array buffer is instead captured by each VertexAttribPointer call.
constexpr Enum kArrayBuffer = 0x8892, kElementArrayBuffer = 0x8893;
// Usage hints for BufferData; they affect speed, not what may be done with the buffer.
constexpr Enum kStaticDraw = 0x88E4, kDynamicDraw = 0x88E8, kStreamDraw = 0x88E0;
// A strip of 4 vertices draws the 2 triangles of a quad, where a plain list needs 6 vertices or
// indices.
constexpr Enum kTriangles = 0x0004, kTriangleStrip = 0x0005;
constexpr Enum kVertexShader = 0x8B31, kFragmentShader = 0x8B30;
// Compile status is asked of a shader and link status of a program; the log length, which counts
// the closing null, works for both.
constexpr Enum kCompileStatus = 0x8B81, kLinkStatus = 0x8B82, kInfoLogLength = 0x8B84;
// Any status other than kFramebufferComplete means drawing into that framebuffer fails. Binding id
// 0 returns to the default one.
constexpr Enum kFramebuffer = 0x8D40, kRenderbuffer = 0x8D41, kFramebufferComplete = 0x8CD5;
// kDepthComponent24 is a storage format for RenderbufferStorage, while the other two are
// attachment points.
constexpr Enum kColorAttachment0 = 0x8CE0, kDepthAttachment = 0x8D00, kDepthComponent24 = 0x81A6;

}  // namespace gl
