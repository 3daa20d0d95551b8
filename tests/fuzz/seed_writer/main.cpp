#include <filesystem>
#include <iostream>
#include <string>

#include "tests/fuzz/seed_writer/seed_files.h"

using namespace fotorake;

// Writes the seeds that only the program's and the tests' own writers can make (saved pause pairs,
// encoded helper answers, picture layouts ImageMagick does not write) into OUT/<target>/, for
// tests/fuzz/make-corpus.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: write_fuzz_seeds OUT\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    struct Writer
    {
        const char* target;
        bool (*write)(const std::filesystem::path&);
    };
    const Writer writers[] = {{"fuzz_pause_state", WritePauseSeeds},
                              {"fuzz_scriptbox_answer", WriteScriptboxAnswerSeeds},
                              {"fuzz_decode_pcx", WritePcxSeeds},
                              {"fuzz_decode_bmp", WriteBmpSeeds}};
    for (const Writer& writer : writers)
    {
        std::error_code error;
        std::filesystem::create_directories(out / writer.target, error);
        if (error || !writer.write(out / writer.target))
        {
            std::cerr << "write_fuzz_seeds: the seeds of " << writer.target << " could not be written\n";
            return 1;
        }
    }
    return 0;
}
