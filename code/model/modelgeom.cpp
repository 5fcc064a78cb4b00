// Placeholders for the submodel geometry side of the model code (vertex
// buffers and the index-buffer cache, texture page-out, polygon counts) until
// it is built: each keeps its contract from model.h with the simplest honest body.

#include "model/model.h"

void model_ibx_open(cfile *model_file, const char *filename)
{
    ENGINE_STUB();
    (void)model_file;
    (void)filename;
}

void model_ibx_close()
{
    ENGINE_STUB();
}

void model_build_vertex_buffers(submodel_info *sm, loaded_model *pm)
{
    ENGINE_STUB();
    (void)pm;
    sm->vertex_buffer = -1;
}

void model_page_out_textures(int model_num, bool release)
{
    ENGINE_STUB();
    (void)model_num;
    (void)release;
}

int model_count_polys(int model_num, int submodel)
{
    ENGINE_STUB();
    (void)model_num;
    (void)submodel;
    return 0;
}
