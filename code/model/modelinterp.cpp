// Software interpreter of submodel data (placeholder until the chunk walker lands).
#include "model/modelrender.h"

int model_interp_sub(int offset, loaded_model *pm, int submodel_num, bool cull)
{
    ENGINE_STUB();
    (void)offset;
    (void)pm;
    (void)submodel_num;
    (void)cull;
    return 1;
}

void model_interp_subcall(loaded_model *pm, int submodel_num, int detail_level)
{
    ENGINE_STUB();
    (void)pm;
    (void)submodel_num;
    (void)detail_level;
}

void model_interp_thruster_stretch(vec3d *out, const vec3d *in, float length, uint flags)
{
    *out = *in;
    const float threshold = (flags & MRF_CENTRE_Z) ? 0.5f : -1.5f;
    if (in->z < threshold) {
        out->z = in->z * length;
    }
}
