#ifndef KA_LINKED_TLS_H
#define KA_LINKED_TLS_H

// The initial-exec model for a thread-local of the core library: sound because the library is linked by
// the program, never loaded by name, and it spares a loader call on every use.
#if defined(__GNUC__)
#define KA_LINKED_TLS __attribute__((tls_model("initial-exec")))
#else
#define KA_LINKED_TLS
#endif

#endif
