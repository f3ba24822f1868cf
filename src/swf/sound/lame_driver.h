// The MP3 encoder, driven in the program's own process with the argument
// vectors of the encoder's command line:
//
//   "lame", "-h", "--abr", "128", in.wav, out.mp3          high quality
//   "lame", "-b", "16", "-a", "--resample", "11", "--lowpass", "5",
//           "--athtype", "2", "-X3", in.wav, out.mp3       low quality
//   "lame", "--decode", in.mp3, out.wav                    back to WAVE
//
// Those options, in any order, are the only ones understood: any other option,
// a bad value, a missing or extra path, or an output path naming the input
// file is refused with LameError before anything is read or written.
//
// Encoding reads a PCM WAVE file (8, 16, 24 or 32 bits, one or two channels,
// any chunks) and writes bare MPEG audio frames: no ID3 tag and no Xing/LAME
// information frame, so every frame in the file carries sound (the SWF sound
// tags copy the frames as they are). Decoding skips ID3v2 tags and writes a
// 16-bit PCM WAVE file of the MP3's rate and channels, without the decoder's
// 529-sample delay, like the command line's --decode.
//
// The output file is written through a temporary file beside it and appears
// only when complete. RunLame blocks until the file is written. Each call uses
// its own encoder or decoder, so calls may run on several threads at once.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace kv {

class LameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// args[0] is the program name ("lame"); throws LameError for a refused vector,
// an input it cannot read and an output it cannot write.
void RunLame(const std::vector<std::string>& args);

} // namespace kv
