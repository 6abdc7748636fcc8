#pragma once

// Plain exported symbols: default visibility on Linux; on 32-bit Windows the
// suite's hosts call them as __stdcall exports.
#if defined(_WIN32)
#define KORVA_EXPORT extern "C" __declspec(dllexport)
#define KORVA_CALL __stdcall
#else
#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))
#define KORVA_CALL
#endif
