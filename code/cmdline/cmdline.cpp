#include "cmdline/cmdline.h"

int Cmdline_standalone = 0;
int Cmdline_window = 0;
int Cmdline_nohtl = 0;
int Cmdline_env = 0;
int Cmdline_spec = 0;
float Cmdline_spec_exp = 0.0f;
float Cmdline_spec_static = 1.0f;
float Cmdline_spec_point = 1.0f;
float Cmdline_spec_tube = 1.0f;
float Cmdline_clipdist = 0.0f;
