/*
 * Preloaded into the OpenGL tests of the sanitizer build (and the programs
 * they start): libraries are never unloaded. The GL driver stack is loaded
 * and unloaded at run time; a block it leaks would otherwise be reported
 * from an unknown module at exit, where no suppression can name it. Kept
 * loaded, its frames name the library and test/lsan.supp applies.
 */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
