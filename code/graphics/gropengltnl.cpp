/*
 * Draws model geometry from vertex buffers and keeps the OpenGL matrices that place it. A mesh is
 * packed into one interleaved array, held in a driver buffer object or in memory, and addressed by
 * a table index; the buffer is made, selected, then rendered in one or more passes over the same
 * arrays. Projection, view and instance matrices are stacked on the modelview and projection
 * stacks, so starts and ends have to pair up in reverse order. The view also yields the texture
 * matrix that the environment-map pass loads. Clip plane, display lists and debug shapes work
 * under whatever matrices are current.
 */
#include "graphics/gropengltnl.h"
#include "graphics/gropengltnl_internal.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "graphics/gropengl.h"
#include "graphics/gropengl2d.h"
#include "graphics/gropengllight.h"
#include "graphics/gropenglstate.h"
#include "graphics/gropengltexture.h"
#include "graphics/grprofile.h"
#include "math/vecmat.h"
#include "render/3d.h"

#include <GL/glu.h>

#include <climits>
#include <cmath>
#include <vector>

int GL_htl_projection_active = 0;
int GL_htl_view_active = 0;
// Follows the modelview stack as this code uses it: 1 with just the base matrix, 2 inside a view,
// and one more for an open instance or scale matrix.
int GL_modelview_matrix_depth = 1;
int GL_htl_2d_matrix_depth = 0;
// Turns eye-space reflection vectors into world orientation for the cube map. The contents outlive
// the view; GL_env_texture_matrix_set tells whether a view is open that they belong to.
float GL_env_texture_matrix[16] = {0.0f};
int GL_env_texture_matrix_set = 0;
int GL_vertex_buffers_in_use = 0;
// Counts bytes held in driver buffer objects; vertex data kept in memory is not included.
int GL_vertex_buffer_bytes = 0;
opengl_look_at GL_view_look_at;
int GL_buffer_draw_calls = 0;

// The profiler section a vertex-buffer draw counts to.
#define OGL_PROFILE_SECTION_BUFFERS 2

// The buffer table: a handle is an index; destroyed records stay (zeroed)
// until the last live buffer goes.
static std::vector<opengl_vertex_buffer> GL_vertex_buffers;
// Index of the buffer the next render draws, -1 for none. Destroying a buffer resets it, even when
// another one was selected.
static int GL_current_buffer = -1;

// Display-list numbers handed out so far (0 is reserved by the first).
static std::vector<GLuint> GL_display_lists;
static GLuint GL_current_display_list = 0;

// The environment texture matrix has been computed for the cached view.
static int GL_env_matrix_computed = 0;

// ---------------------------------------------------------------------------
// Look-at

int opengl_look_at_update(opengl_look_at *c, const vec3d *eye_position, const matrix *eye_orient)
{
    // The comparison is bytewise, so 0.0 and -0.0 count as different; that merely costs a
    // recomputation. The valid flag keeps a zeroed record from matching an eye at the origin.
    if (c->valid && memcmp(&c->eye_position, eye_position, sizeof(vec3d)) == 0 &&
        memcmp(&c->eye_orient, eye_orient, sizeof(matrix)) == 0) {
        return 0;
    }
    c->eye_position = *eye_position;
    c->eye_orient = *eye_orient;
    c->eye[0] = eye_position->x;
    c->eye[1] = eye_position->y;
    c->eye[2] = eye_position->z;
    // The look-at point lies one forward vector ahead of the eye. The sum is formed in double: at
    // a coordinate of 16777216 a float sum would lose a forward component of 0.5.
    c->center[0] = (double)eye_position->x + eye_orient->fvec.x;
    c->center[1] = (double)eye_position->y + eye_orient->fvec.y;
    c->center[2] = (double)eye_position->z + eye_orient->fvec.z;
    c->up[0] = eye_orient->uvec.x;
    c->up[1] = eye_orient->uvec.y;
    c->up[2] = eye_orient->uvec.z;
    c->valid = 1;
    c->computations++;
    return 1;
}

// Multiplies onto the current matrix, so the caller loads the identity first. With the eye at z =
// 10 looking along +z, the eye goes in at -10 and the centre at -11. A point at z = 15 is then
// mirrored to -15 and ends up at -5 in eye space, 5 units in front of the viewer.
void opengl_look_at_load(const opengl_look_at *c)
{
    // The engine's z runs into the screen: mirror it into OpenGL's frame.
    gluLookAt(c->eye[0], c->eye[1], -c->eye[2], c->center[0], c->center[1], -c->center[2], c->up[0], c->up[1],
              -c->up[2]);
    glScalef(1.0f, 1.0f, -1.0f);
}

// ---------------------------------------------------------------------------
// Vertex buffers

const opengl_vertex_buffer *opengl_get_vertex_buffer(int index)
{
    // A destroyed record gives null just like an index out of range. The pointer refers into the
    // vector, so it must not be kept across gr_opengl_make_buffer, which can move the records.
    if (index < 0 || index >= (int)GL_vertex_buffers.size() || !GL_vertex_buffers[(size_t)index].used) {
        return nullptr;
    }
    return &GL_vertex_buffers[(size_t)index];
}

int opengl_vertex_buffer_table_size()
{
    return (int)GL_vertex_buffers.size();
}

// Rounds the driver's index limit down to whole triangles, so that no piece ends inside one: 1000
// gives 999. A limit of 1 or 2 still gives 3, and 0 means unlimited to the drawing loop.
int opengl_element_piece_size(int max_indices)
{
    if (max_indices <= 0) {
        return 0;
    }
    const int piece = (max_indices / 3) * 3;
    return (piece < 3) ? 3 : piece;
}

static void opengl_free_vertex_buffer(opengl_vertex_buffer *vb)
{
    if (vb->vertex_data) {
        mem_free(vb->vertex_data);
    }
    // buffer_size was added to the byte total when the buffer object was filled, so it is taken
    // off again only for a record that owns one.
    if (vb->buffer_object) {
        ogl_DeleteBuffersARB(1, &vb->buffer_object);
        GL_vertex_buffer_bytes -= vb->buffer_size;
    }
    *vb = opengl_vertex_buffer();
}

// Packs the vertices in the order OpenGL's interleaved formats demand: texture coordinates,
// normal, position. Returns the new table index, or -1 with -nohtl, without a list, or when the
// size does not fit an int. An empty list still gets a valid handle, which draws nothing.
int gr_opengl_make_buffer(mesh_list *list, int flags)
{
    if (Cmdline_nohtl || !list) {
        return -1;
    }
    opengl_check_for_errors();

    opengl_vertex_buffer vb = opengl_vertex_buffer();
    const int has_uv = (flags & VB_FLAG_UV1) != 0;
    // The normal flag counts only when the list really has normals; otherwise the format falls
    // back to one without them, and stride and array_format stay in agreement with what is written
    // below.
    const int has_normal = (flags & VB_FLAG_NORMAL) != 0 && list->norm;
    if (has_uv && has_normal) {
        // Eight floats of 4 bytes: 2 for texture coordinates, 3 for the normal and 3 for the
        // position. A cube of 36 vertices thus takes 36 x 32 = 1152 bytes.
        vb.stride = 32;
        vb.array_format = GL_T2F_N3F_V3F;
    } else if (has_uv) {
        vb.stride = 20;
        vb.array_format = GL_T2F_V3F;
    } else if (has_normal) {
        vb.stride = 24;
        vb.array_format = GL_N3F_V3F;
    } else {
        vb.stride = 12;
        vb.array_format = GL_V3F;
    }

    const int count = (list->n_verts > 0 && list->vert) ? list->n_verts : 0;
    // Multiplied as long long, because 67108864 vertices of 32 bytes make 2147483648, one more
    // than an int holds.
    const long long size = (long long)vb.stride * count;
    if (size > INT_MAX) {
        return -1;
    }
    if (size > 0) {
        vb.vertex_data = static_cast<float *>(mem_alloc((size_t)size));
        float *out = vb.vertex_data;
        for (int i = 0; i < count; i++) {
            const vertex *v = &list->vert[i];
            if (has_uv) {
                *out++ = v->u;
                *out++ = v->v;
            }
            if (has_normal) {
                *out++ = list->norm[i].x;
                *out++ = list->norm[i].y;
                *out++ = list->norm[i].z;
            }
            *out++ = v->x;
            *out++ = v->y;
            *out++ = v->z;
        }
    }
    // The vertices are taken as a plain triangle list, three to a triangle; a remainder of one or
    // two is dropped from this count.
    vb.triangle_count = count / 3;
    vb.vertex_count = count;
    vb.flags = flags;
    vb.used = 1;

    if (use_vbo && vb.vertex_data && vb.vertex_data[0] != 0.0f && size > 0) {
        ogl_GenBuffersARB(1, &vb.buffer_object);
        ogl_BindBufferARB(GL_ARRAY_BUFFER_ARB, vb.buffer_object);
        ogl_BufferDataARB(GL_ARRAY_BUFFER_ARB, (GLsizeiptrARB)size, vb.vertex_data, GL_STATIC_DRAW_ARB);
        if (opengl_check_for_errors() > 0) {
            // The data stay in memory and are drawn from there.
            ogl_DeleteBuffersARB(1, &vb.buffer_object);
            // A zero buffer object is what makes opengl_bind_buffer_arrays fall back to the memory
            // copy, so the failed name must not stay in the record.
            vb.buffer_object = 0;
        } else {
            vb.buffer_size = (int)size;
            GL_vertex_buffer_bytes += vb.buffer_size;
            vb.vertex_data = static_cast<float *>(mem_free(vb.vertex_data));
        }
    }

    // New records go at the end and never fill a destroyed one, so a stale handle cannot reach
    // another buffer while the table lives.
    GL_vertex_buffers.push_back(vb);
    GL_vertex_buffers_in_use++;
    return (int)GL_vertex_buffers.size() - 1;
}

void gr_opengl_destroy_buffer(int index)
{
    if (Cmdline_nohtl || index < 0 || index >= (int)GL_vertex_buffers.size()) {
        return;
    }
    opengl_vertex_buffer *vb = &GL_vertex_buffers[(size_t)index];
    // A second destroy of the same handle must not count another buffer gone.
    if (vb->used) {
        opengl_free_vertex_buffer(vb);
        GL_vertex_buffers_in_use--;
    }
    // With the last live buffer gone the table is emptied and indices start at 0 again. Handles
    // kept from before may then name new buffers.
    if (GL_vertex_buffers_in_use <= 0) {
        GL_vertex_buffers_in_use = 0;
        GL_vertex_buffers.clear();
    }
    GL_current_buffer = -1;
}

void gr_opengl_set_buffer(int index)
{
    if (Cmdline_nohtl) {
        return;
    }
    // An unknown or destroyed index selects nothing, and the next render returns without drawing.
    GL_current_buffer = opengl_get_vertex_buffer(index) ? index : -1;
}

void opengl_tnl_shutdown()
{
    for (opengl_vertex_buffer &vb : GL_vertex_buffers) {
        if (vb.vertex_data) {
            mem_free(vb.vertex_data);
        }
        // The context may be gone already: the buffer objects go with it.
        vb = opengl_vertex_buffer();
    }
    // Besides the table, the matrix counters and the cached view are put back to their starting
    // values, so a new start does not take the old context's state for its own.
    GL_vertex_buffers.clear();
    GL_vertex_buffers_in_use = 0;
    GL_vertex_buffer_bytes = 0;
    GL_current_buffer = -1;
    GL_display_lists.clear();
    GL_current_display_list = 0;
    GL_htl_projection_active = 0;
    GL_htl_view_active = 0;
    GL_htl_2d_matrix_depth = 0;
    GL_modelview_matrix_depth = 1;
    GL_env_texture_matrix_set = 0;
    GL_env_matrix_computed = 0;
    GL_view_look_at = opengl_look_at();
}

// Where the arrays of a buffer start: offset 0 of its buffer object, or its
// memory copy.
static const GLubyte *opengl_bind_buffer_arrays(const opengl_vertex_buffer *vb)
{
    // While a buffer object is bound, OpenGL reads array pointers as byte offsets into it, so null
    // here means its first byte and not a missing array.
    if (vb->buffer_object) {
        ogl_BindBufferARB(GL_ARRAY_BUFFER_ARB, vb->buffer_object);
        return nullptr;
    }
    // Unbinding is needed before a memory address is used; a buffer object left bound would make
    // the driver treat that address as an offset.
    if (use_vbo) {
        ogl_BindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
    return reinterpret_cast<const GLubyte *>(vb->vertex_data);
}

// Feeds the buffer's texture coordinates (first in every format that has
// them) to a texture unit.
static void opengl_feed_tex_coords(int unit, const opengl_vertex_buffer *vb, const GLubyte *base)
{
    // glTexCoordPointer captures the array buffer bound at this moment, so
    // opengl_bind_buffer_arrays has to run first and base has to be its result. Unit 0 is made the
    // client unit again afterwards, since later array calls expect it.
    ogl_ClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glTexCoordPointer(2, GL_FLOAT, vb->stride, base);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    ogl_ClientActiveTextureARB(GL_TEXTURE0_ARB);
}

// Undoes the array setup of a draw. Bit n of fed_units stands for unit n: units 0 and 1 fed gives
// 3. Unit 0 is released in any case, and the limit of 32 keeps the shift inside the mask.
static void opengl_release_buffer_arrays(unsigned fed_units)
{
    for (int unit = 1; unit < GL_supported_texture_units && unit < 32; unit++) {
        if (fed_units & (1u << unit)) {
            ogl_ClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    ogl_ClientActiveTextureARB(GL_TEXTURE0_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (use_vbo) {
        ogl_BindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
}

// Units from first up switched off.
static void opengl_units_off_from(int first)
{
    // Units below first keep their state: a call with 1 leaves the base texture on unit 0 alone.
    for (int unit = GL_supported_texture_units - 1; unit >= first; unit--) {
        opengl_switch_texture_unit(unit, 0);
    }
}

// The geometry of one draw: index elements start .. 3 x triangle_count - 1
// in pieces the driver takes, or every vertex without an index list.
static void opengl_draw_buffer_geometry(const opengl_vertex_buffer *vb, int start, int triangle_count,
                                        const ushort *index_list)
{
    if (!index_list) {
        if (vb->vertex_count > 0) {
            glDrawArrays(GL_TRIANGLES, 0, vb->vertex_count);
            GL_buffer_draw_calls++;
        }
        return;
    }
    const int first = (start > 0) ? start : 0;
    // The triangle count is measured from element 0 and not from start: start 6 with 4 triangles
    // draws elements 6 to 11, which is two triangles.
    const int end = 3 * triangle_count;  // one past the last element
    if (end <= first || vb->vertex_count < 1) {
        return;
    }
    // The driver's vertex range is the whole buffer: every index of a list
    // refers into it, whatever the element positions are.
    const GLuint last_vertex = (GLuint)(vb->vertex_count - 1);
    const int piece = opengl_element_piece_size(GL_max_elements_indices);
    int at = first;
    while (at < end) {
        int n = end - at;
        // With a limit of 1023 and 3000 elements the pieces are 1023, 1023 and 954. Pieces being
        // multiples of 3, a list that starts on a triangle is cut between triangles.
        if (piece > 0 && n > piece) {
            n = piece;
        }
        ogl_DrawRangeElements(GL_TRIANGLES, 0, last_vertex, n, GL_UNSIGNED_SHORT, index_list + at);
        GL_buffer_draw_calls++;
        at += n;
    }
}

// Draws the selected buffer: a base pass with optional cloak or glow layer, added passes for
// further lights, then the environment reflection and the specular pass. The passes send the same
// geometry through opengl_draw_buffer_geometry and differ in texture, light and blend state. Array
// setup, texture units and GL_NORMALIZE are released at the end even when the base texture failed.
void gr_opengl_render_buffer(int start, int triangle_count, const ushort *index_list, int flags)
{
    if (Cmdline_nohtl) {
        return;
    }
    const opengl_vertex_buffer *vb = opengl_get_vertex_buffer(GL_current_buffer);
    // Read and cleared ahead of the buffer check, so that a draw without a buffer also uses the
    // mode up instead of passing it to the next draw.
    const int center_mode = GL_center_alpha;
    // The centre-light mode belongs to this draw only.
    GL_center_alpha = 0;
    if (!vb) {
        return;
    }
    if (Cmdline_timerbar) {
        opengl_profile_push(OGL_PROFILE_SECTION_BUFFERS);
    }

    opengl_switch_texture_unit(-1, 0);
    // Models are wound the other way from screen polygons. Two-sided
    // lighting needs the right front face with culling off too: a face taken
    // for a back face is lit from behind.
    glFrontFace(GL_CW);

    const int textured = (flags & TMAP_FLAG_TEXTURED) != 0;
    int texture_type = TCACHE_TYPE_NORMAL;
    ubyte r = 255, g = 255, b = 255, alpha = 255;
    // Supplies the texture type for the base bitmap and the draw colour. The alpha it returns is
    // used again for the centre-light mode further down.
    opengl_set_polygon_state(flags & TMAP_FLAG_TEXTURED, 0, &texture_type, &r, &g, &b, &alpha);
    glColor4ub(r, g, b, alpha);

    // glInterleavedArrays sets the texture coordinates of the active client unit, so unit 0 has to
    // be chosen before it.
    ogl_ClientActiveTextureARB(GL_TEXTURE0_ARB);
    const GLubyte *base = opengl_bind_buffer_arrays(vb);
    // A stride of 0 means tightly packed, which holds because the buffer was written without gaps
    // in this format. The call also switches the client arrays on or off to suit the format.
    glInterleavedArrays(vb->array_format, 0, base);
    unsigned fed_units = 1;

    const int has_uv = (vb->array_format == GL_T2F_V3F || vb->array_format == GL_T2F_N3F_V3F);
    const int lighting = GL_lighting_flag != 0;
    const int fog_off = gr_screen.current_fog_mode == 0;
    int next_unit = 1;
    int specular_pass = 0;
    int drawable = 1;

    if (textured) {
        float u_scale = 1.0f, v_scale = 1.0f;
        if (!gr_opengl_tcache_set(gr_screen.current_bitmap, texture_type, &u_scale, &v_scale, 0, 0, 0)) {
            // Without its base texture the model is left out altogether, but the clean-up at the
            // end still has to run.
            drawable = 0;
        }
        const int cloak = gr_cloak.texture;
        // A cloak texture replaces glow and shine: both maps are set to -1 for good, not just for
        // this draw, and the cloak is added on unit 1 with the base texture's coordinates.
        if (drawable && cloak > 0 && has_uv) {
            gr_glowmap = -1;
            gr_specmap = -1;
            opengl_feed_tex_coords(1, vb, base);
            fed_units |= 2u;
            if (gr_opengl_tcache_set(cloak, TCACHE_TYPE_NORMAL, &u_scale, &v_scale, 0, 0, 1)) {
                ogl_ActiveTextureARB(GL_TEXTURE1_ARB);
                opengl_set_additive_tex_env();
                ogl_ActiveTextureARB(GL_TEXTURE0_ARB);
            }
            next_unit = 2;
        }
        // The glow map takes the first unit still free and is dropped when the driver has none
        // left.
        if (drawable && gr_glowmap > -1 && Cmdline_glow && has_uv && next_unit < GL_supported_texture_units) {
            opengl_feed_tex_coords(next_unit, vb, base);
            fed_units |= 1u << next_unit;
            if (gr_opengl_tcache_set(gr_glowmap, TCACHE_TYPE_NORMAL, &u_scale, &v_scale, 0, 0, next_unit)) {
                ogl_ActiveTextureARB(GL_TEXTURE0_ARB + next_unit);
                opengl_set_additive_tex_env();
                ogl_ActiveTextureARB(GL_TEXTURE0_ARB);
            }
            next_unit++;
        }
        // Shine gets a pass of its own, and only with lighting on, fog off and texture coordinates
        // to place the map. Centre-light mode cancels it below.
        specular_pass = gr_specmap > -1 && Cmdline_spec && lighting && fog_off && has_uv;
    }
    if (center_mode) {
        specular_pass = 0;
    }

    if (drawable) {
        if (center_mode) {
            glEnable(GL_NORMALIZE);
            // Alpha is capped at 1 and then scaled by 254/255, so full alpha arrives as about
            // 0.996.
            const float level = gr_screen.current_alpha > 1.0f ? 1.0f : gr_screen.current_alpha;
            opengl_start_center_alpha(center_mode, level * 254.0f / 255.0f, alpha / 255.0f);
        } else if (lighting) {
            glEnable(GL_NORMALIZE);
            opengl_sort_lights();
            opengl_load_light_batch(0);
            const float light_factor = gr_light_factor_source ? gr_light_factor_source() : 1.0f;
            // The last argument is off when a specular pass will follow, and on when this base
            // pass is the only one.
            opengl_set_material(1, light_factor > 0.25f, !specular_pass);
        }

        // The arrays stay locked across the passes, which lets the driver reuse vertices it has
        // already transformed. The lock is released after the last pass under the same condition.
        const int lock = opengl_extension_enabled(OGL_EXT_COMPILED_VERTEX_ARRAY) && vb->vertex_count > 0;
        if (lock) {
            ogl_LockArraysEXT(0, vb->vertex_count);
        }
        opengl_draw_buffer_geometry(vb, start, triangle_count, index_list);

        // Lights past the driver's units: the geometry again, added, per batch.
        const int detail_level = gr_detail_level_source ? gr_detail_level_source() : 0;
        const int extra = opengl_extra_light_batches(Num_active_gl_lights, GL_max_lights, detail_level);
        if (textured && lighting && !center_mode && fog_off && extra > 0) {
            // Further light batches add their colour onto the base pass and read depth without
            // writing it.
            opengl_set_state(OGL_TEXTURE_LINEAR, OGL_BLEND_ALPHA_ADDITIVE, OGL_ZBUFF_READ);
            // The same geometry lands on the same depths: a strict test would
            // drop every extra pass wherever the first one wrote depth.
            glDepthFunc(GL_LEQUAL);
            opengl_units_off_from(1);
            for (int batch = 1; batch <= extra; batch++) {
                opengl_load_light_batch(batch);
                opengl_draw_buffer_geometry(vb, start, triangle_count, index_list);
            }
            // The first batch is put back because the passes that follow expect its lights, not
            // those of the last extra batch.
            opengl_load_light_batch(0);
            glDepthFunc(GL_LESS);
        }

        if (specular_pass) {
            // The reflection needs two units at once, the shine map on 0 and the cube map on 1.
            // Without them this part is skipped and just the specular pass is drawn.
            if (Cmdline_env && gr_envmap > -1 && opengl_extension_enabled(OGL_ARB_TEXTURE_ENV_COMBINE) &&
                GL_supported_texture_units > 1) {
                float u_scale, v_scale;
                opengl_units_off_from(1);
                const int alpha_env = Cmdline_alpha_env && bm_has_alpha_channel(gr_specmap);
                gr_opengl_tcache_set(gr_specmap, TCACHE_TYPE_NORMAL, &u_scale, &v_scale, 0, 0, 0);
                ogl_ActiveTextureARB(GL_TEXTURE0_ARB);
                if (alpha_env) {
                    // The reflection is masked by the shine map's alpha.
                    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
                    glTexEnvf(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
                    glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
                    glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_ALPHA);
                    glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
                    glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
                    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
                } else {
                    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
                }

                opengl_feed_tex_coords(1, vb, base);
                fed_units |= 2u;
                gr_opengl_tcache_set(gr_envmap, TCACHE_TYPE_CUBEMAP, &u_scale, &v_scale, 0, 0, 1);
                ogl_ActiveTextureARB(GL_TEXTURE1_ARB);
                opengl_set_modulate_tex_env();
                // Doubles the product of shine map and reflection: 0.5 x 0.6 = 0.3 becomes 0.6.
                // The scale stays with the unit, so it is set back to 1 after the draw.
                glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 2.0f);

                opengl_set_state(GL_current_texture_state, OGL_BLEND_ADDITIVE, GL_current_depth_mode);
                glDepthMask(GL_FALSE);
                // The same vertices give the same depths, so an equal test adds the reflection
                // just where this model's surface is the visible one, and there is no depth to
                // write.
                glDepthFunc(GL_EQUAL);

                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
                // The cube map is looked up by a direction computed from the eye-space position
                // and normal, in place of the coordinates stored in the buffer.
                glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
                glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
                glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
                glEnable(GL_TEXTURE_GEN_S);
                glEnable(GL_TEXTURE_GEN_T);
                glEnable(GL_TEXTURE_GEN_R);

                // Set only while a view matrix is open. Outside one the reflection vectors are
                // used as they come, and the flag is kept so that the pop below matches the push.
                const int load_matrix = GL_env_texture_matrix_set;
                if (load_matrix) {
                    glMatrixMode(GL_TEXTURE);
                    glPushMatrix();
                    glLoadMatrixf(GL_env_texture_matrix);
                    glMatrixMode(GL_MODELVIEW);
                }

                opengl_draw_buffer_geometry(vb, start, triangle_count, index_list);

                // Coordinate generation, environment and texture matrix stack belong to the active
                // unit, so they have to be undone with unit 1 active.
                ogl_ActiveTextureARB(GL_TEXTURE1_ARB);
                glDisable(GL_TEXTURE_GEN_S);
                glDisable(GL_TEXTURE_GEN_T);
                glDisable(GL_TEXTURE_GEN_R);
                glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
                if (load_matrix) {
                    glMatrixMode(GL_TEXTURE);
                    glPopMatrix();
                    glMatrixMode(GL_MODELVIEW);
                }
                opengl_switch_texture_unit(1, 0);
                // Binding the cube map changed the current target; later unit switches and uploads
                // expect plain 2-D textures.
                opengl_set_texture_target(GL_TEXTURE_2D);
                ogl_ActiveTextureARB(GL_TEXTURE0_ARB);
                glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
                if (alpha_env) {
                    glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
                    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
                }
                next_unit = 2;
            }

            opengl_units_off_from(1);
            // Unit 0 needs the buffer's coordinates for the shine map in the pass that follows.
            opengl_feed_tex_coords(0, vb, base);
            opengl_start_specular_pass();
            opengl_draw_buffer_geometry(vb, start, triangle_count, index_list);
            ogl_ActiveTextureARB(GL_TEXTURE0_ARB);
            glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
            opengl_end_specular_pass();
        }

        if (lock) {
            ogl_UnlockArraysEXT();
        }
        if (center_mode) {
            opengl_end_center_alpha();
        }
    }

    (void)next_unit;
    opengl_release_buffer_arrays(fed_units);
    opengl_switch_texture_unit(-1, 0);
    glDisable(GL_NORMALIZE);
    if (Cmdline_timerbar) {
        opengl_profile_pop();
    }
}

// ---------------------------------------------------------------------------
// Matrices

void gr_opengl_set_projection_matrix(float fov, float aspect, float z_near, float z_far)
{
    if (Cmdline_nohtl) {
        return;
    }
    // OpenGL counts the viewport from the bottom, the clip rectangle from the top: on a 768-line
    // screen an offset of 100 and a height of 200 give 768 - 100 - 200 = 468.
    glViewport(gr_screen.offset_x, gr_screen.max_h - gr_screen.offset_y - gr_screen.clip_height,
               gr_screen.clip_width, gr_screen.clip_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // fov is the full vertical angle in radians and aspect is width over height. At 1.5708 with a
    // near plane of 1 and an aspect of 1.333, top is 1 and right is 1.333.
    const double top = tan((double)fov * 0.5) * z_near;
    const double right = top * aspect;
    glFrustum(-right, right, -top, top, z_near, z_far);
    glMatrixMode(GL_MODELVIEW);
    GL_htl_projection_active = 1;
}

// The 2-D projection over the whole screen, y down.
static void opengl_load_2d_projection()
{
    // Works on the current matrix, so callers select GL_PROJECTION first. Bottom is given as max_h
    // and top as 0, which is what turns y downwards.
    glLoadIdentity();
    glOrtho(0, gr_screen.max_w, gr_screen.max_h, 0, -1.0, 1.0);
}

void gr_opengl_end_projection_matrix()
{
    if (Cmdline_nohtl) {
        return;
    }
    glViewport(0, 0, gr_screen.max_w, gr_screen.max_h);
    glMatrixMode(GL_PROJECTION);
    opengl_load_2d_projection();
    glMatrixMode(GL_MODELVIEW);
    GL_htl_projection_active = 0;
}

void gr_opengl_set_view_matrix(const vec3d *eye_position, const matrix *eye_orient)
{
    if (Cmdline_nohtl || !eye_position || !eye_orient) {
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    // The push keeps the base matrix for gr_opengl_end_view_matrix. The view goes onto an
    // identity, so what is read back for the environment matrix is the view alone, free of
    // instance matrices.
    glPushMatrix();
    glLoadIdentity();
    const int changed = opengl_look_at_update(&GL_view_look_at, eye_position, eye_orient);
    opengl_look_at_load(&GL_view_look_at);

    if (Cmdline_env) {
        GL_env_texture_matrix_set = 1;
        // The read-back can stall the driver, so it is done only for a new view or when the cached
        // view never had its matrix computed.
        if (changed || !GL_env_matrix_computed) {
            // The reflection vectors come in eye space: turn them back into
            // the world's orientation for the cube map.
            GLfloat m[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, m);
            // The rotation part is transposed, which inverts a rotation, and the world's y is
            // negated. Translation is dropped because directions have no position.
            const float env[16] = {m[0], -m[4], m[8],  0.0f, m[1], -m[5], m[9], 0.0f,
                                   m[2], -m[6], m[10], 0.0f, 0.0f, 0.0f,  0.0f, 1.0f};
            memcpy(GL_env_texture_matrix, env, sizeof(env));
            GL_env_matrix_computed = 1;
        }
    }
    GL_modelview_matrix_depth = 2;
    GL_htl_view_active = 1;
}

void gr_opengl_end_view_matrix()
{
    if (Cmdline_nohtl) {
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glLoadIdentity();
    GL_modelview_matrix_depth = 1;
    GL_htl_view_active = 0;
    GL_env_texture_matrix_set = 0;
}

void gr_opengl_push_scale_matrix(const vec3d *scale)
{
    if (Cmdline_nohtl || !scale) {
        return;
    }
    // Pushes on whichever stack is current; the matrix functions here leave GL_MODELVIEW selected
    // for that reason.
    glPushMatrix();
    glScalef(scale->x, scale->y, scale->z);
    GL_modelview_matrix_depth++;
}

void gr_opengl_pop_scale_matrix()
{
    if (Cmdline_nohtl) {
        return;
    }
    glPopMatrix();
    GL_modelview_matrix_depth--;
}

// Opens a model's own space inside the current one. A missing position means the origin and a
// missing orientation no rotation, so the push happens either way and
// gr_opengl_end_instance_matrix always has something to pop.
void gr_opengl_start_instance_matrix(const vec3d *position, const matrix *orient)
{
    if (Cmdline_nohtl) {
        return;
    }
    const vec3d origin = {0.0f, 0.0f, 0.0f};
    const matrix identity = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    if (!position) {
        position = &origin;
    }
    if (!orient) {
        orient = &identity;
    }
    float angle = 0.0f;
    vec3d axis = {1.0f, 0.0f, 0.0f};
    matrix_to_axis_angle(orient, &angle, &axis);

    glPushMatrix();
    // Translation comes before rotation in the calls, so a vertex is first turned about the
    // model's origin and then moved. In the other order the model would swing around the parent's
    // origin.
    glTranslatef(position->x, position->y, position->z);
    // glRotatef takes degrees while the axis-angle result is in radians: 1.5708 becomes about 90.
    glRotatef(angle * 180.0f / 3.14159f, axis.x, axis.y, axis.z);
    GL_modelview_matrix_depth++;
}

void gr_opengl_start_angles_instance_matrix(const vec3d *position, const angles *orient)
{
    if (Cmdline_nohtl) {
        return;
    }
    matrix m = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    if (orient) {
        matrix_from_angles(&m, orient);
    }
    gr_opengl_start_instance_matrix(position, &m);
}

void gr_opengl_end_instance_matrix()
{
    if (Cmdline_nohtl) {
        return;
    }
    glPopMatrix();
    GL_modelview_matrix_depth--;
}

void opengl_set_2d_matrix()
{
    // Without an active 3-D projection the 2-D one is already in place and nothing is pushed;
    // opengl_end_2d_matrix then finds a depth of 0 and pops nothing.
    if (!GL_htl_projection_active) {
        return;
    }
    glViewport(0, 0, gr_screen.max_w, gr_screen.max_h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    opengl_load_2d_projection();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GL_htl_2d_matrix_depth++;
}

void opengl_end_2d_matrix()
{
    if (!GL_htl_2d_matrix_depth) {
        return;
    }
    // Brings back the clipped viewport that gr_opengl_set_projection_matrix had set, since
    // glPopMatrix restores matrices but not the viewport.
    glViewport(gr_screen.offset_x, gr_screen.max_h - gr_screen.offset_y - gr_screen.clip_height,
               gr_screen.clip_width, gr_screen.clip_height);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    GL_htl_2d_matrix_depth = 0;
}

// ---------------------------------------------------------------------------
// Texture matrices

// Runs op on the texture matrix of unit; the unit stays active.
template <typename Op>
static void opengl_with_texture_matrix(int unit, Op op)
{
    if (unit < 0 || unit >= GL_supported_texture_units) {
        return;
    }
    // The caller's matrix mode is read and restored, so this can be used in the middle of
    // modelview work. Units out of range skip op entirely.
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    ogl_ActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glMatrixMode(GL_TEXTURE);
    op();
    glMatrixMode((GLenum)mode);
}

void gr_opengl_translate_texture_matrix(int unit, const vec3d *delta)
{
    if (!delta) {
        return;
    }
    opengl_with_texture_matrix(unit, [delta] { glTranslated(delta->x, delta->y, delta->z); });
}

void gr_opengl_push_texture_matrix(int unit)
{
    opengl_with_texture_matrix(unit, [] { glPushMatrix(); });
}

void gr_opengl_pop_texture_matrix(int unit)
{
    opengl_with_texture_matrix(unit, [] { glPopMatrix(); });
}

// ---------------------------------------------------------------------------
// Clip plane

void gr_opengl_start_clip_plane()
{
    if (Cmdline_nohtl) {
        return;
    }
    const vec3d *n = &r3d_user_plane.normal;
    const vec3d *p = &r3d_user_plane.point;
    // The plane is n.x + d = 0 with d = -(n.p), and the side the normal points to stays visible.
    // For normal (0,1,0) through (0,5,0), d is -5: a point at y = 7 gives 2 and is kept, one at y
    // = 3 gives -2 and is cut.
    const GLdouble equation[4] = {n->x, n->y, n->z,
                                  -((double)n->x * p->x + (double)n->y * p->y + (double)n->z * p->z)};
    // OpenGL transforms the equation by the modelview matrix current at this call, so the plane
    // has to be given in that matrix's space. Later matrix changes do not move it.
    glClipPlane(GL_CLIP_PLANE0, equation);
    glEnable(GL_CLIP_PLANE0);
}

void gr_opengl_end_clip_plane()
{
    if (Cmdline_nohtl) {
        return;
    }
    glDisable(GL_CLIP_PLANE0);
}

// ---------------------------------------------------------------------------
// Display lists

void gr_opengl_start_display_list()
{
    // Lists do not nest: a second start while one is recorded is ignored.
    if (gr_screen.recording_display_list) {
        return;
    }
    // The leading 0 makes the first list number 1, as OpenGL does not accept 0 as a list name.
    if (GL_display_lists.empty()) {
        GL_display_lists.push_back(0);
    }
    const GLuint number = GL_display_lists.back() + 1;
    GL_display_lists.push_back(number);
    gr_screen.recording_display_list = true;
    GL_current_display_list = number;
    glNewList(number, GL_COMPILE);
}

int gr_opengl_end_display_list()
{
    if (!gr_screen.recording_display_list) {
        // Nothing is being recorded, so there is no list to close and no number to hand out.
        return -1;
    }
    gr_screen.recording_display_list = false;
    glEndList();
    return (int)GL_current_display_list;
}

void gr_opengl_call_display_list(int list_id)
{
    if (list_id < 0) {
        return;
    }
    glCallList((GLuint)list_id);
}

// ---------------------------------------------------------------------------
// Debug primitives

void gr_opengl_draw_3d_line(const vec3d *a, const vec3d *b)
{
    if (Cmdline_nohtl || !a || !b) {
        return;
    }
    opengl_set_state(OGL_TEXTURE_OFF, OGL_BLEND_NONE, gr_global_zbuffering ? OGL_ZBUFF_FULL : OGL_ZBUFF_NONE);
    const color *c = &gr_screen.current_color;
    glColor3ub(c->red, c->green, c->blue);
    // The points pass through the current modelview matrix, so inside an instance matrix they are
    // in the model's own space.
    glBegin(GL_LINES);
    glVertex3f(a->x, a->y, a->z);
    glVertex3f(b->x, b->y, b->z);
    glEnd();
}

void gr_opengl_draw_sphere(float radius)
{
    if (Cmdline_nohtl) {
        return;
    }
    GLUquadricObj *quad = gluNewQuadric();
    if (!quad) {
        return;
    }
    // The sphere is drawn around the origin of the current modelview matrix, so its place comes
    // from an instance matrix opened beforehand. Normals are left out, as it is drawn in the plain
    // current colour.
    opengl_set_state(OGL_TEXTURE_OFF, OGL_BLEND_NONE, OGL_ZBUFF_FULL);
    const color *c = &gr_screen.current_color;
    glColor3ub(c->red, c->green, c->blue);
    gluQuadricCallback(quad, GLU_ERROR, nullptr);
    gluQuadricDrawStyle(quad, GLU_FILL);
    gluQuadricNormals(quad, GLU_NONE);
    gluSphere(quad, radius, 16, 16);
    gluDeleteQuadric(quad);
}
