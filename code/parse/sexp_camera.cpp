// Mission-language operators: camera, subtitle, fade-out and time-compression operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_camera_register()
{
}
