// The two value types of the scripting API: vector (a vec3d) and
// orientation (a matrix and its angles, kept in step lazily).

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "graphics/2d.h"
#include "render/3d.h"

extern "C" {
#include <lua.h>
}

// ---------------------------------------------------------------- vector

namespace {

// Size -1 asks for a pointer to the script's own vector instead of its value, so out is a pointer
// to a pointer. The indexer depends on this: its assignment must reach the vector the script
// holds.
lua_object_data vector_ref(vec3d **out)
{
    return {Lua_type_vector, out, -1};
}

// The real size asks for the value in the caller's own storage. The operators work on such copies,
// so v + 1 leaves v as it was.
lua_object_data vector_copy(vec3d *out)
{
    return {Lua_type_vector, out, (int)sizeof(*out)};
}

// The component a one-character key selects; null for any other key.
float *vector_component(vec3d *v, const char *key)
{
    // The tests run left to right, so key[1] is read only once key[0] is known not to be the
    // terminator. "x" and "1" pass; "" and "xy" do not.
    if (!key || !key[0] || key[1]) {
        return nullptr;
    }
    switch (key[0]) {
    case 'x':
    case '1':
        return &v->x;
    case 'y':
    case '2':
        return &v->y;
    case 'z':
    case '3':
        return &v->z;
    default:
        return nullptr;
    }
}

// One function serves both v.x and v.x = 2: the first upvalue tells an assignment from a read.
// Both return the component as it stands afterwards.
int vector_indexer(lua_State *L)
{
    vec3d *v = nullptr;
    const char *key = nullptr;
    float value = 0.0f;
    const int got = lua_get_args(L, "os|f", vector_ref(&v), &key, &value);
    if (got < 2) {
        return 0;
    }
    float *component = vector_component(v, key);
    if (!component) {
        return 0;
    }
    // A count of 4 means the number was read as well as the vector and the key. An assignment
    // without a number therefore changes nothing and just returns the present value.
    if (lua_toboolean(L, lua_upvalueindex(1)) && got == 4) {
        *component = value;
    }
    return lua_set_args(L, "f", (double)*component);
}

// Reads (number, vector) or (vector, number) into v and k; false for two
// vectors, which go into v and w.
bool vector_read_operands(lua_State *L, vec3d *v, float *k, vec3d *w)
{
    // Lua passes the operands in the order written, so the number may stand on either side.
    // lua_isnumber also accepts a string that converts to a number, so "2" takes the number path
    // too.
    if (lua_isnumber(L, 1)) {
        lua_get_args(L, "fo", k, vector_copy(v));
        return true;
    }
    if (lua_isnumber(L, 2)) {
        lua_get_args(L, "of", vector_copy(v), k);
        return true;
    }
    lua_get_args(L, "oo", vector_copy(v), vector_copy(w));
    return false;
}

// A number is added to each axis, so (1,2,3) + 2 gives (3,4,5); a second vector is added axis by
// axis. The result is pushed as a vector of its own.
int vector_add(lua_State *L)
{
    vec3d v = vmd_zero_vector, w = vmd_zero_vector;
    float k = 0.0f;
    if (vector_read_operands(L, &v, &k, &w)) {
        v.x += k;
        v.y += k;
        v.z += k;
    } else {
        vec3d_add_to(&v, &w);
    }
    return lua_push_vector(L, v);
}

int vector_sub(lua_State *L)
{
    vec3d v = vmd_zero_vector, w = vmd_zero_vector;
    float k = 0.0f;
    if (vector_read_operands(L, &v, &k, &w)) {
        v.x -= k;
        v.y -= k;
        v.z -= k;
    } else {
        vec3d_sub_from(&v, &w);
    }
    return lua_push_vector(L, v);
}

int vector_mul(lua_State *L)
{
    vec3d v = vmd_zero_vector, w = vmd_zero_vector;
    float k = 0.0f;
    // Two vectors have no product here: the result stays zero.
    if (vector_read_operands(L, &v, &k, &w)) {
        vec3d_scale(&v, k);
    } else {
        // The reader has already put the first operand in v, so it must be cleared here or it
        // would be returned as the product.
        v = vmd_zero_vector;
    }
    return lua_push_vector(L, v);
}

int vector_div(lua_State *L)
{
    vec3d v = vmd_zero_vector, w = vmd_zero_vector;
    float k = 0.0f;
    if (vector_read_operands(L, &v, &k, &w)) {
        // Division is scaling by the reciprocal: (2,4,6) / 2 is scaled by 0.5 and gives (1,2,3).
        vec3d_scale(&v, 1.0f / k);
    } else {
        v = vmd_zero_vector;
    }
    return lua_push_vector(L, v);
}

int vector_tostring(lua_State *L)
{
    vec3d *v = nullptr;
    if (!lua_get_args(L, "o", vector_ref(&v))) {
        return 0;
    }
    char text[128];
    // %f writes six decimals, so (1,2.5,0) reads "(1.000000,2.500000,0.000000)". snprintf cuts the
    // text at the buffer's size when very large components would overrun it.
    snprintf(text, sizeof(text), "(%f,%f,%f)", v->x, v->y, v->z);
    return lua_set_args(L, "s", text);
}

int vector_get_magnitude(lua_State *L)
{
    vec3d *v = nullptr;
    if (!lua_get_args(L, "o", vector_ref(&v))) {
        return 0;
    }
    return lua_set_args(L, "f", (double)vec3d_mag(v));
}

int vector_get_distance(lua_State *L)
{
    vec3d *a = nullptr, *b = nullptr;
    if (!lua_get_args(L, "oo", vector_ref(&a), vector_ref(&b))) {
        return 0;
    }
    return lua_set_args(L, "f", (double)vec3d_dist(a, b));
}

int vector_get_dot_product(lua_State *L)
{
    vec3d *a = nullptr, *b = nullptr;
    if (!lua_get_args(L, "oo", vector_ref(&a), vector_ref(&b))) {
        return 0;
    }
    return lua_set_args(L, "f", (double)vec3d_dot(a, b));
}

int vector_get_cross_product(lua_State *L)
{
    vec3d *a = nullptr, *b = nullptr;
    if (!lua_get_args(L, "oo", vector_ref(&a), vector_ref(&b))) {
        return 0;
    }
    vec3d c;
    // The order of the operands matters: a is the vector the method is called on and b the
    // argument, and swapping them reverses the result's sign.
    vec3d_cross(&c, a, b);
    return lua_push_vector(L, c);
}

int vector_get_screen_coords(lua_State *L)
{
    vec3d pos;
    if (!lua_get_args(L, "o", vector_copy(&pos))) {
        return 0;
    }
    // Projection needs a 3D frame. One already open is used as it is, and only a frame opened here
    // is ended here, so the caller's nesting depth comes out unchanged.
    const bool opened = r3d_frame_depth() <= 0;
    if (opened) {
        r3d_start_frame(1, __FILE__, __LINE__);
    }
    vertex vtx = {};
    r3d_rotate_vertex(&vtx, &pos);
    r3d_project_vertex(&vtx);
    if (opened) {
        r3d_end_frame(__FILE__, __LINE__);
    }
    // A point that cannot be projected returns the single value false, not two numbers, so scripts
    // must test the first result before using the second.
    if (vtx.flags & PF_OVERFLOW) {
        return lua_set_args(L, "b", 0);
    }
    float x = vtx.sx;
    float y = vtx.sy;
    // Scripts draw in the interface's base resolution.
    gr_unsize_screen_posf(&x, &y);
    return lua_set_args(L, "ff", (double)x, (double)y);
}

}  // namespace

void lua_register_vector_members()
{
    lua_set_object_indexer(vector_indexer, &Lua_type_vector, "x,y,z or 1-3", "Vector", "Vector component");
    const lua_func_hh functions[] = {
        {"__add", vector_add, "{Number, Vector}", "Vector", "Adds vector by another vector, or adds all axes by value"},
        {"__sub", vector_sub, "{Number, Vector}", "Vector",
         "Subtracts vector from another vector, or subtracts all axes by value"},
        {"__mul", vector_mul, "Number", "Vector", "Scales vector object (Multiplies all axes by number)"},
        {"__div", vector_div, "Number", "Vector", "Scales vector object (Divide all axes by number)"},
        {"__tostring", vector_tostring, nullptr, "String", "Converts a vector to string with format \"(x,y,z)\""},
        {"getMagnitude", vector_get_magnitude, nullptr, "Magnitude",
         "Returns the magnitude of a vector (Total regardless of direction)"},
        {"getDistance", vector_get_distance, "Vector", "Distance", "Returns distance from another vector"},
        {"getDotProduct", vector_get_dot_product, "vector argument", "Dot product (number)",
         "Returns dot product of vector object with vector argument"},
        {"getCrossProduct", vector_get_cross_product, "vector argument", "Cross product (number)",
         "Returns cross product of vector object with vector argument"},
        {"getScreenCoords", vector_get_screen_coords, nullptr, "X (number), Y (number), or false if off-screen",
         "Gets screen cordinates of a vector (presumed in world coordinates)"},
    };
    // Names beginning with two underscores are Lua metamethods, reached through +, -, *, / and
    // tostring; the others are called by name on a vector.
    for (const lua_func_hh &f : functions) {
        lua_add_object_function(&Lua_type_vector, f);
    }
}

// ---------------------------------------------------------------- orientation

void lua_orientation_update_matrix(script_orientation *o)
{
    // Angles and matrix describe one rotation, and status says which of them was written last. The
    // matrix is rebuilt only when the angles are newer, so call this before any read or write of
    // o->m; in the other two states it does nothing.
    if (o->status == LUA_ORIENT_ANGLES_CHANGED) {
        matrix_from_angles(&o->m, &o->a);
        o->status = LUA_ORIENT_CURRENT;
    }
}

void lua_orientation_update_angles(script_orientation *o)
{
    // The mirror case: call this before touching o->a. Because each side is brought up to date
    // before it is written, the two never hold separate pending changes.
    if (o->status == LUA_ORIENT_MATRIX_CHANGED) {
        angles_from_matrix(&o->a, &o->m);
        o->status = LUA_ORIENT_CURRENT;
    }
}

namespace {

lua_object_data orientation_ref(script_orientation **out)
{
    return {Lua_type_orientation, out, -1};
}

// Finds the component by key, first bringing up to date the side it belongs to, then reads or
// assigns it through one pointer. Even a plain read may therefore convert the script's own object
// and mark it current.
int orientation_indexer(lua_State *L)
{
    script_orientation *o = nullptr;
    const char *key = nullptr;
    float value = 0.0f;
    const int got = lua_get_args(L, "os|f", orientation_ref(&o), &key, &value);
    if (got < 2 || !key || !key[0] || key[1]) {
        return 0;
    }
    float *component = nullptr;
    int changed_status = LUA_ORIENT_CURRENT;
    switch (key[0]) {
    case 'p':
        // All three angles must be current even when one is assigned: the matrix is later rebuilt
        // from the whole set, so a stale bank or heading would undo an earlier change to the
        // matrix.
        lua_orientation_update_angles(o);
        component = &o->a.p;
        changed_status = LUA_ORIENT_ANGLES_CHANGED;
        break;
    case 'b':
        lua_orientation_update_angles(o);
        component = &o->a.b;
        changed_status = LUA_ORIENT_ANGLES_CHANGED;
        break;
    case 'h':
        lua_orientation_update_angles(o);
        component = &o->a.h;
        changed_status = LUA_ORIENT_ANGLES_CHANGED;
        break;
    default:
        if (key[0] >= '1' && key[0] <= '9') {
            lua_orientation_update_matrix(o);
            const int element = key[0] - '1';
            // Elements run row by row: right, up, forward. Key '6' is element 5, which picks uvec,
            // and 5 % 3 = 2 picks its z; key '7' is element 6, the x of fvec.
            vec3d *row = element < 3 ? &o->m.rvec : element < 6 ? &o->m.uvec : &o->m.fvec;
            component = element % 3 == 0 ? &row->x : element % 3 == 1 ? &row->y : &row->z;
            changed_status = LUA_ORIENT_MATRIX_CHANGED;
        }
        break;
    }
    if (!component) {
        return 0;
    }
    // Assigning the value already there leaves the status alone, which spares a needless
    // conversion that could shift the other side by rounding.
    if (lua_toboolean(L, lua_upvalueindex(1)) && got == 4 && *component != value) {
        *component = value;
        o->status = changed_status;
    }
    return lua_set_args(L, "f", (double)*component);
}

int orientation_transpose(lua_State *L)
{
    script_orientation *o = nullptr;
    if (!lua_get_args(L, "o", orientation_ref(&o))) {
        return 0;
    }
    // Pending angle changes must reach the matrix first. Otherwise the old matrix would be
    // transposed, and the new status would then discard those angles.
    lua_orientation_update_matrix(o);
    matrix_transpose(&o->m);
    // The angles still describe the rotation before the transpose; this status has them derived
    // again when next asked for. The script's own object changes and nothing is returned.
    o->status = LUA_ORIENT_MATRIX_CHANGED;
    return 0;
}

// Shared body of rotateVector and unrotateVector, which differ only in the direction flag. The
// given vector is only read: the result goes into a separate one, which is pushed.
int orientation_rotate(lua_State *L, bool back)
{
    script_orientation *o = nullptr;
    vec3d *v = nullptr;
    if (!lua_get_args(L, "oo", orientation_ref(&o), vector_ref(&v))) {
        return 0;
    }
    // A script may have just set p, b or h, and without this step the vector would be turned by
    // the matrix from before that change.
    lua_orientation_update_matrix(o);
    vec3d out;
    if (back) {
        vec3d_unrotate(&out, v, &o->m);
    } else {
        vec3d_rotate(&out, v, &o->m);
    }
    return lua_push_vector(L, out);
}

int orientation_rotate_vector(lua_State *L)
{
    return orientation_rotate(L, false);
}

int orientation_unrotate_vector(lua_State *L)
{
    return orientation_rotate(L, true);
}

}  // namespace

void lua_register_orientation_members()
{
    lua_set_object_indexer(orientation_indexer, &Lua_type_orientation, "p,b,h or 0-9", "Number",
                           "Orientation component - pitch, bank, heading, or index into 3x3 matrix (1-9)");
    const lua_func_hh functions[] = {
        {"transpose", orientation_transpose, nullptr, nullptr, "Transposes matrix"},
        {"rotateVector", orientation_rotate_vector, "Vector object", "Rotated vector",
         "Returns rotated version of given vector"},
        {"unrotateVector", orientation_unrotate_vector, "Vector object", "Unrotated vector",
         "Returns unrotated version of given vector"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_object_function(&Lua_type_orientation, f);
    }
}
