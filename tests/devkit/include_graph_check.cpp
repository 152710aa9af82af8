// The wrapper headers keep the Flutter SDK's include graph, so that code which builds against them also
// builds against the real SDK: headers that only forward-declare EncodableValue must not bring it
// in.
#include <flutter/method_channel.h>
#include <flutter/method_result_functions.h>
#include <flutter/plugin_registrar_windows.h>

#ifdef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_ENCODABLE_VALUE_H_
#error "method_channel.h, method_result_functions.h and plugin_registrar_windows.h must not include encodable_value.h"
#endif
#ifdef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_STANDARD_METHOD_CODEC_H_
#error "no header but standard_method_codec.h itself brings in the standard method codec"
#endif
