// The ffmpeg program as a child process that takes a stream on its standard
// input and writes one file.
//
// It runs in a process group of its own: Ctrl+C in a terminal (or a signal
// sent to our whole group) reaches only us, and we end the recording by
// closing its input, so the file holds everything recorded so far. Its
// messages go to memory rather than the terminal; when it fails, they are read
// back to name the cause in one line.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

class EncoderProcess {
public:
    // `output` is the file ffmpeg writes; `shown_as` the name under which the
    // user knows it (a recording goes to a temporary name first), used in
    // messages.
    EncoderProcess(std::string output, std::string shown_as);
    ~EncoderProcess();  // closes the input and waits for the encoder
    EncoderProcess(const EncoderProcess&) = delete;
    EncoderProcess& operator=(const EncoderProcess&) = delete;

    // Starts `ffmpeg` with `args` (without the program name). False with error().
    bool start(const std::vector<std::string>& args);
    bool running() const { return input_ >= 0; }

    // Writes to the encoder's input. False with error() once the encoder has
    // stopped taking data.
    bool write(const uint8_t* data, size_t size);

    // Closes the input and waits for the encoder to finish the file. False
    // with error() when it failed.
    bool finish();

    const std::string& error() const { return error_; }

    // The one line that says why an encoder failed, from its wait status and
    // its messages. Exposed for tests.
    static std::string failure_reason(int wait_status, const std::string& messages, const std::string& output,
                                      const std::string& shown_as);

private:
    bool fail_to_start(int error_number);
    int stop();  // closes the input, waits; the wait status
    bool fail_from_encoder();
    std::string messages() const;

    std::string output_;
    std::string shown_as_;
    int input_ = -1;
    int messages_ = -1;  // an in-memory file holding the encoder's messages
    pid_t child_ = -1;
    std::string error_;
};

// True when the ffmpeg program is on PATH.
bool ffmpeg_on_path();

}  // namespace host
