// The video compressors the server can offer for AVI exports: every installed video encoder that
// takes a 320 x 240 picture and whose description holds "MPEG", "MPG", "Microsoft" or "DivX", in
// the order the codec library lists them, at most 100. A description is the name a client puts in
// the compressor field of an export.
#pragma once

#include <string>
#include <vector>

namespace tandrel {

std::vector<std::string> ListVideoCompressors();

} // namespace tandrel
