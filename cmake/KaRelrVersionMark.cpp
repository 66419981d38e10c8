// The C library's loader refuses a library whose relative relocations are packed (DT_RELR) unless it names
// the version GLIBC_ABI_DT_RELR among those it needs; lld 14 packs them but does not name it. A weak
// reference to that version's own symbol makes the link name it, for one lookup at load.
__asm__(".weak ka_glibc_abi_dt_relr\n"
        ".symver ka_glibc_abi_dt_relr, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR\n"
        ".pushsection .data.ka_glibc_abi_dt_relr,\"aw\",@progbits\n"
        ".balign 8\n"
        ".quad ka_glibc_abi_dt_relr\n"
        ".popsection\n");
