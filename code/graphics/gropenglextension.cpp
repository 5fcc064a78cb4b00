/*
 * Keeps two tables, the optional OpenGL features and the driver entry points they need, and fills
 * them in at start-up. opengl_init_extensions clears the enabled flags, reads the driver's
 * extension string and hands it to opengl_lookup_extensions with the SDL resolver. The lookup
 * turns on a row once one of its names is in the string and all its functions have an address.
 * Other modules then ask opengl_extension_enabled before using a feature. The resolver is a
 * parameter, so the lookup itself does not depend on SDL.
 */
#include "graphics/gropenglextension.h"
#include "graphics/gropenglextension_internal.h"

#include <SDL.h>

// Shared by the vertex-buffer and pixel-buffer rows: whichever row is looked up second finds the
// addresses already stored.
#define OGL_VBO_FUNCTIONS \
    "glBindBufferARB", "glDeleteBuffersARB", "glGenBuffersARB", "glBufferDataARB", "glMapBufferARB", "glUnmapBufferARB"

// Callers index this table with the OGL_ row constants, so the order of rows must match them.
// Alternative names of one feature are tried from left to right, and the counts must agree with
// the lists they precede.
ogl_extension GL_extensions[OGL_NUM_EXTENSIONS] = {
    {0, 0, 1, {"GL_EXT_fog_coord"}, 2, {"glFogCoordfEXT", "glFogCoordPointerEXT"}},
    {1, 0, 1, {"GL_ARB_multitexture"}, 3, {"glMultiTexCoord2fARB", "glActiveTextureARB", "glClientActiveTextureARB"}},
    {1, 0, 2, {"GL_ARB_texture_env_add", "GL_EXT_texture_env_add"}, 0, {}},
    {0, 0, 1, {"GL_ARB_texture_compression"}, 3,
     {"glCompressedTexImage2D", "glCompressedTexSubImage2D", "glGetCompressedTexImageARB"}},
    {0, 0, 1, {"GL_EXT_texture_compression_s3tc"}, 0, {}},
    {0, 0, 1, {"GL_EXT_texture_filter_anisotropic"}, 0, {}},
    {0, 0, 2, {"GL_ARB_texture_env_combine", "GL_EXT_texture_env_combine"}, 0, {}},
    {0, 0, 1, {"GL_EXT_compiled_vertex_array"}, 2, {"glLockArraysEXT", "glUnlockArraysEXT"}},
    {1, 0, 1, {"GL_EXT_draw_range_elements"}, 1, {"glDrawRangeElements"}},
    {0, 0, 1, {"GL_ARB_texture_mirrored_repeat"}, 0, {}},
    {0, 0, 1, {"GL_ARB_texture_non_power_of_two"}, 0, {}},
    {0, 0, 1, {"GL_ARB_vertex_buffer_object"}, 6, {OGL_VBO_FUNCTIONS}},
    {0, 0, 2, {"GL_ARB_pixel_buffer_object", "GL_EXT_pixel_buffer_object"}, 6, {OGL_VBO_FUNCTIONS}},
    {0, 0, 1, {"GL_APPLE_client_storage"}, 0, {}},
    {0, 0, 1, {"GL_SGIS_generate_mipmap"}, 0, {}},
    {0, 0, 1, {"GL_EXT_framebuffer_object"}, 15,
     {"glIsRenderbufferEXT", "glBindRenderbufferEXT", "glDeleteRenderbuffersEXT", "glGenRenderbuffersEXT",
      "glRenderbufferStorageEXT", "glGetRenderbufferParameterivEXT", "glIsFramebufferEXT", "glBindFramebufferEXT",
      "glDeleteFramebuffersEXT", "glGenFramebuffersEXT", "glCheckFramebufferStatusEXT",
      "glFramebufferTexture2DEXT", "glFramebufferRenderbufferEXT", "glGetFramebufferAttachmentParameterivEXT",
      "glGenerateMipmapEXT"}},
    {0, 0, 3, {"GL_ARB_texture_rectangle", "GL_EXT_texture_rectangle", "GL_NV_texture_rectangle"}, 0, {}},
    {1, 0, 1, {"GL_EXT_bgra"}, 0, {}},
    {0, 0, 2, {"GL_ARB_texture_cube_map", "GL_EXT_texture_cube_map"}, 0, {}},
    {0, 0, 1, {"GL_EXT_texture_lod_bias"}, 0, {}},
};

// Each function name used in GL_extensions needs an entry here with the same spelling; a name
// without one counts as unresolved and keeps its extension off.
ogl_function GL_functions[OGL_NUM_FUNCTIONS] = {
    {"glFogCoordfEXT", nullptr},
    {"glFogCoordPointerEXT", nullptr},
    {"glMultiTexCoord2fARB", nullptr},
    {"glActiveTextureARB", nullptr},
    {"glClientActiveTextureARB", nullptr},
    {"glCompressedTexImage2D", nullptr},
    {"glCompressedTexSubImage2D", nullptr},
    {"glGetCompressedTexImageARB", nullptr},
    {"glLockArraysEXT", nullptr},
    {"glUnlockArraysEXT", nullptr},
    {"glDrawRangeElements", nullptr},
    {"glBindBufferARB", nullptr},
    {"glDeleteBuffersARB", nullptr},
    {"glGenBuffersARB", nullptr},
    {"glBufferDataARB", nullptr},
    {"glMapBufferARB", nullptr},
    {"glUnmapBufferARB", nullptr},
    {"glIsRenderbufferEXT", nullptr},
    {"glBindRenderbufferEXT", nullptr},
    {"glDeleteRenderbuffersEXT", nullptr},
    {"glGenRenderbuffersEXT", nullptr},
    {"glRenderbufferStorageEXT", nullptr},
    {"glGetRenderbufferParameterivEXT", nullptr},
    {"glIsFramebufferEXT", nullptr},
    {"glBindFramebufferEXT", nullptr},
    {"glDeleteFramebuffersEXT", nullptr},
    {"glGenFramebuffersEXT", nullptr},
    {"glCheckFramebufferStatusEXT", nullptr},
    {"glFramebufferTexture2DEXT", nullptr},
    {"glFramebufferRenderbufferEXT", nullptr},
    {"glGetFramebufferAttachmentParameterivEXT", nullptr},
    {"glGenerateMipmapEXT", nullptr},
};

int opengl_extension_enabled(int row)
{
    if (row < 0 || row >= OGL_NUM_EXTENSIONS) {
        return 0;
    }
    return GL_extensions[row].enabled;
}

// Unlike opengl_init_extensions, this also forgets the addresses, so the next lookup asks its
// resolver for every function again.
void opengl_reset_extensions()
{
    for (int i = 0; i < OGL_NUM_EXTENSIONS; i++) {
        GL_extensions[i].enabled = 0;
    }
    for (int i = 0; i < OGL_NUM_FUNCTIONS; i++) {
        GL_functions[i].address = nullptr;
    }
}

// Resolves one entry point through the table; an address once found is kept.
// Returns 1 when it is resolved.
static int opengl_resolve_function(const char *name, ogl_resolver resolve)
{
    for (int i = 0; i < OGL_NUM_FUNCTIONS; i++) {
        ogl_function *fn = &GL_functions[i];
        if (strcmp(fn->name, name) != 0) {
            continue;
        }
        // A null result is not remembered as a failure: the next row or lookup that needs the
        // function asks again.
        if (!fn->address) {
            fn->address = resolve(name);
        }
        return fn->address != nullptr;
    }
    return 0;
}

// Rows already enabled are skipped, so flags from an earlier lookup must be cleared first for the
// new string to count.
void opengl_lookup_extensions(const char *extension_string, ogl_resolver resolve)
{
    // glGetString can return null, for example without a current context, and strstr must not be
    // given a null pointer.
    if (!extension_string) {
        extension_string = "";
    }
    for (int row = 0; row < OGL_NUM_EXTENSIONS; row++) {
        ogl_extension *ext = &GL_extensions[row];
        for (int n = 0; n < ext->num_names && !ext->enabled; n++) {
            const char *name = ext->names[n];
            if (strstr(extension_string, name)) {
                // Stays 1 for a row without functions, so the name alone enables it.
                int all_resolved = 1;
                for (int f = 0; f < ext->num_functions; f++) {
                    if (!opengl_resolve_function(ext->function_names[f], resolve)) {
                        all_resolved = 0;
                        break;
                    }
                }
                if (all_resolved) {
                    ext->enabled = 1;
                    break;
                }
                if (ext->required) {
                    Error("The required OpenGL extension '%s' is not fully supported by your current driver "
                          "version or graphics card.\n",
                          name);
                }
            }
            // Reached with the last name only when no name worked. For GL_ARB_texture_env_add, a
            // miss at n = 0 moves on to the EXT name, and only a miss at n = 1 reports the error,
            // under the first name.
            if (n == ext->num_names - 1 && ext->required && !ext->enabled) {
                Error("The required OpenGL extension '%s' is not supported by your current driver version or "
                      "graphics card.\n",
                      ext->names[0]);
            }
        }
    }
}

static ogl_proc opengl_sdl_resolver(const char *name)
{
    void *address = SDL_GL_GetProcAddress(name);
    ogl_proc fn = nullptr;
    static_assert(sizeof(fn) == sizeof(address), "entry points fit an object pointer");
    // Copies the bits because C++ does not guarantee a cast from an object pointer to a function
    // pointer; the assertion above ensures that the sizes agree.
    memcpy(&fn, &address, sizeof(fn));
    return fn;
}

void opengl_init_extensions()
{
    // Each start-up asks the driver afresh; resolved addresses are kept.
    for (int i = 0; i < OGL_NUM_EXTENSIONS; i++) {
        GL_extensions[i].enabled = 0;
    }
    // Needs a current OpenGL context, as does resolving the addresses.
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    opengl_lookup_extensions(extensions, opengl_sdl_resolver);
}
