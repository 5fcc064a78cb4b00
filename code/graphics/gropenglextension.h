/*
 * OpenGL extensions of the renderer: a table of 20 extension rows and the 32
 * entry points they provide.
 *
 * Invariants callers rely on:
 * - opengl_init_extensions runs once per renderer start-up, with a current
 *   context; afterwards a row's enabled flag says whether the extension may
 *   be used, and every entry point of an enabled row is resolved.
 * - Entry points are called only through the ogl_ pointers below, never by
 *   their prototype names, and only after testing the row's enabled flag.
 * - A missing required row ends the program before any drawing.
 * - This header and the other gropengl* headers are the only ones that pull
 *   in the OpenGL headers; nothing outside the back end includes them.
 */
#ifndef GRAPHICS_GROPENGLEXTENSION_H
#define GRAPHICS_GROPENGLEXTENSION_H

#include "globalincs/pstypes.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

// Extension rows, in lookup order.
#define OGL_EXT_FOG_COORD 0
#define OGL_ARB_MULTITEXTURE 1
#define OGL_ARB_TEXTURE_ENV_ADD 2
#define OGL_ARB_TEXTURE_COMPRESSION 3
#define OGL_EXT_TEXTURE_COMPRESSION_S3TC 4
#define OGL_EXT_TEXTURE_FILTER_ANISOTROPIC 5
#define OGL_ARB_TEXTURE_ENV_COMBINE 6
#define OGL_EXT_COMPILED_VERTEX_ARRAY 7
#define OGL_EXT_DRAW_RANGE_ELEMENTS 8
#define OGL_ARB_TEXTURE_MIRRORED_REPEAT 9
#define OGL_ARB_TEXTURE_NON_POWER_OF_TWO 10
#define OGL_ARB_VERTEX_BUFFER_OBJECT 11
#define OGL_ARB_PIXEL_BUFFER_OBJECT 12
#define OGL_APPLE_CLIENT_STORAGE 13
#define OGL_SGIS_GENERATE_MIPMAP 14
#define OGL_EXT_FRAMEBUFFER_OBJECT 15
#define OGL_ARB_TEXTURE_RECTANGLE 16
#define OGL_EXT_BGRA 17
#define OGL_ARB_TEXTURE_CUBE_MAP 18
#define OGL_EXT_TEXTURE_LOD_BIAS 19
#define OGL_NUM_EXTENSIONS 20

#define OGL_EXT_MAX_NAMES 3
#define OGL_EXT_MAX_FUNCTIONS 15

// One extension row: any one of its names will do, provided every entry
// point of the row resolves.
struct ogl_extension {
    int required;
    int enabled;
    int num_names;
    const char *names[OGL_EXT_MAX_NAMES];
    int num_functions;
    const char *function_names[OGL_EXT_MAX_FUNCTIONS];
};

// A generic entry-point type; every call casts to the real signature.
typedef void (*ogl_proc)();

// One entry point: its name and address (null until resolved).
struct ogl_function {
    const char *name;
    ogl_proc address;
};

// Entry points, in table order.
#define OGL_FN_FOG_COORDF 0
#define OGL_FN_FOG_COORD_POINTER 1
#define OGL_FN_MULTI_TEX_COORD_2F 2
#define OGL_FN_ACTIVE_TEXTURE 3
#define OGL_FN_CLIENT_ACTIVE_TEXTURE 4
#define OGL_FN_COMPRESSED_TEX_IMAGE_2D 5
#define OGL_FN_COMPRESSED_TEX_SUB_IMAGE_2D 6
#define OGL_FN_GET_COMPRESSED_TEX_IMAGE 7
#define OGL_FN_LOCK_ARRAYS 8
#define OGL_FN_UNLOCK_ARRAYS 9
#define OGL_FN_DRAW_RANGE_ELEMENTS 10
#define OGL_FN_BIND_BUFFER 11
#define OGL_FN_DELETE_BUFFERS 12
#define OGL_FN_GEN_BUFFERS 13
#define OGL_FN_BUFFER_DATA 14
#define OGL_FN_MAP_BUFFER 15
#define OGL_FN_UNMAP_BUFFER 16
#define OGL_FN_IS_RENDERBUFFER 17
#define OGL_FN_BIND_RENDERBUFFER 18
#define OGL_FN_DELETE_RENDERBUFFERS 19
#define OGL_FN_GEN_RENDERBUFFERS 20
#define OGL_FN_RENDERBUFFER_STORAGE 21
#define OGL_FN_GET_RENDERBUFFER_PARAMETERIV 22
#define OGL_FN_IS_FRAMEBUFFER 23
#define OGL_FN_BIND_FRAMEBUFFER 24
#define OGL_FN_DELETE_FRAMEBUFFERS 25
#define OGL_FN_GEN_FRAMEBUFFERS 26
#define OGL_FN_CHECK_FRAMEBUFFER_STATUS 27
#define OGL_FN_FRAMEBUFFER_TEXTURE_2D 28
#define OGL_FN_FRAMEBUFFER_RENDERBUFFER 29
#define OGL_FN_GET_FRAMEBUFFER_ATTACHMENT_PARAMETERIV 30
#define OGL_FN_GENERATE_MIPMAP 31
#define OGL_NUM_FUNCTIONS 32

extern ogl_function GL_functions[OGL_NUM_FUNCTIONS];

#define OGL_CALL(index, type) ((type)GL_functions[index].address)

// Typed entry points. Our names differ from the prototypes of the system's
// GL headers so that a call can never bind to a symbol the driver lacks.
#define ogl_FogCoordfEXT OGL_CALL(OGL_FN_FOG_COORDF, PFNGLFOGCOORDFEXTPROC)
#define ogl_FogCoordPointerEXT OGL_CALL(OGL_FN_FOG_COORD_POINTER, PFNGLFOGCOORDPOINTEREXTPROC)
#define ogl_MultiTexCoord2fARB OGL_CALL(OGL_FN_MULTI_TEX_COORD_2F, PFNGLMULTITEXCOORD2FARBPROC)
#define ogl_ActiveTextureARB OGL_CALL(OGL_FN_ACTIVE_TEXTURE, PFNGLACTIVETEXTUREARBPROC)
#define ogl_ClientActiveTextureARB OGL_CALL(OGL_FN_CLIENT_ACTIVE_TEXTURE, PFNGLCLIENTACTIVETEXTUREARBPROC)
#define ogl_CompressedTexImage2D OGL_CALL(OGL_FN_COMPRESSED_TEX_IMAGE_2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC)
#define ogl_CompressedTexSubImage2D OGL_CALL(OGL_FN_COMPRESSED_TEX_SUB_IMAGE_2D, PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC)
#define ogl_GetCompressedTexImageARB OGL_CALL(OGL_FN_GET_COMPRESSED_TEX_IMAGE, PFNGLGETCOMPRESSEDTEXIMAGEARBPROC)
#define ogl_LockArraysEXT OGL_CALL(OGL_FN_LOCK_ARRAYS, PFNGLLOCKARRAYSEXTPROC)
#define ogl_UnlockArraysEXT OGL_CALL(OGL_FN_UNLOCK_ARRAYS, PFNGLUNLOCKARRAYSEXTPROC)
#define ogl_DrawRangeElements OGL_CALL(OGL_FN_DRAW_RANGE_ELEMENTS, PFNGLDRAWRANGEELEMENTSPROC)
#define ogl_BindBufferARB OGL_CALL(OGL_FN_BIND_BUFFER, PFNGLBINDBUFFERARBPROC)
#define ogl_DeleteBuffersARB OGL_CALL(OGL_FN_DELETE_BUFFERS, PFNGLDELETEBUFFERSARBPROC)
#define ogl_GenBuffersARB OGL_CALL(OGL_FN_GEN_BUFFERS, PFNGLGENBUFFERSARBPROC)
#define ogl_BufferDataARB OGL_CALL(OGL_FN_BUFFER_DATA, PFNGLBUFFERDATAARBPROC)
#define ogl_MapBufferARB OGL_CALL(OGL_FN_MAP_BUFFER, PFNGLMAPBUFFERARBPROC)
#define ogl_UnmapBufferARB OGL_CALL(OGL_FN_UNMAP_BUFFER, PFNGLUNMAPBUFFERARBPROC)
#define ogl_IsRenderbufferEXT OGL_CALL(OGL_FN_IS_RENDERBUFFER, PFNGLISRENDERBUFFEREXTPROC)
#define ogl_BindRenderbufferEXT OGL_CALL(OGL_FN_BIND_RENDERBUFFER, PFNGLBINDRENDERBUFFEREXTPROC)
#define ogl_DeleteRenderbuffersEXT OGL_CALL(OGL_FN_DELETE_RENDERBUFFERS, PFNGLDELETERENDERBUFFERSEXTPROC)
#define ogl_GenRenderbuffersEXT OGL_CALL(OGL_FN_GEN_RENDERBUFFERS, PFNGLGENRENDERBUFFERSEXTPROC)
#define ogl_RenderbufferStorageEXT OGL_CALL(OGL_FN_RENDERBUFFER_STORAGE, PFNGLRENDERBUFFERSTORAGEEXTPROC)
#define ogl_GetRenderbufferParameterivEXT \
    OGL_CALL(OGL_FN_GET_RENDERBUFFER_PARAMETERIV, PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC)
#define ogl_IsFramebufferEXT OGL_CALL(OGL_FN_IS_FRAMEBUFFER, PFNGLISFRAMEBUFFEREXTPROC)
#define ogl_BindFramebufferEXT OGL_CALL(OGL_FN_BIND_FRAMEBUFFER, PFNGLBINDFRAMEBUFFEREXTPROC)
#define ogl_DeleteFramebuffersEXT OGL_CALL(OGL_FN_DELETE_FRAMEBUFFERS, PFNGLDELETEFRAMEBUFFERSEXTPROC)
#define ogl_GenFramebuffersEXT OGL_CALL(OGL_FN_GEN_FRAMEBUFFERS, PFNGLGENFRAMEBUFFERSEXTPROC)
#define ogl_CheckFramebufferStatusEXT OGL_CALL(OGL_FN_CHECK_FRAMEBUFFER_STATUS, PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC)
#define ogl_FramebufferTexture2DEXT OGL_CALL(OGL_FN_FRAMEBUFFER_TEXTURE_2D, PFNGLFRAMEBUFFERTEXTURE2DEXTPROC)
#define ogl_FramebufferRenderbufferEXT \
    OGL_CALL(OGL_FN_FRAMEBUFFER_RENDERBUFFER, PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC)
#define ogl_GetFramebufferAttachmentParameterivEXT \
    OGL_CALL(OGL_FN_GET_FRAMEBUFFER_ATTACHMENT_PARAMETERIV, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC)
#define ogl_GenerateMipmapEXT OGL_CALL(OGL_FN_GENERATE_MIPMAP, PFNGLGENERATEMIPMAPEXTPROC)

// The row's enabled flag; 0 for a row number outside the table.
int opengl_extension_enabled(int row);

// Looks every row up in the driver's extension string (forgetting what an
// earlier start-up found) and resolves the entry points of the rows found. A required row that is missing, or whose entry
// points do not all resolve, is fatal.
void opengl_init_extensions();

// The lookup itself over a given extension string and resolver (exposed so
// that the rules can be checked without a driver). resolve returns null for
// an unknown entry point.
typedef ogl_proc (*ogl_resolver)(const char *name);
void opengl_lookup_extensions(const char *extension_string, ogl_resolver resolve);

#endif
