// libkorvadb.so: the core types, the access layer and the embedded server,
// linked whole from their static libraries.
