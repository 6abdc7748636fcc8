// libkorvadb.so: the core types, the access layer, the dialect kernel and both
// backends, linked whole from their static libraries.
