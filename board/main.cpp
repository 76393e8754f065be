// vr4300-board: a simulated VR4300 board whose ROM monitor the debugger
// reaches over TCP on 127.0.0.1.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/cpu/cpu.h"
#include "board/monitor/monitor.h"
#include "board/monitor/ram_option.h"
#include "board/cpu/physical_memory.h"
#include "board/transport_tcp.h"

namespace {

const char kUsage[] =
    "usage: vr4300-board --port N [--little] [--ram BASE,SIZE]... [--log FILE] [--latency MS]\n"
    "                    [--write-latency MS] [--ignore-break]\n"
    "  --port N          TCP port on 127.0.0.1 (0: any free port, printed on stdout)\n"
    "  --little          little-endian CPU (default big-endian)\n"
    "  --ram BASE,SIZE   a RAM region at a physical address, both hexadecimal; the\n"
    "                    option may be given again (default: 8 MB at 0, \"0,800000\")\n"
    "  --log FILE        trace every command and stop into FILE\n"
    "  --latency MS      hold every answer back MS milliseconds\n"
    "  --write-latency MS  hold the acknowledge of each block write back MS\n"
    "                    milliseconds more (a slow load, and nothing else slow)\n"
    "  --ignore-break    take no notice of the break signal, as a hung board would\n";

// The initial values stand for options not given. port stays -1 until --port is seen, which lets
// parseArguments tell a missing option from port 0, and an empty ram list is replaced there by the
// default region.
struct Arguments {
    long port = -1;
    bool little = false;
    std::vector<board::RamRegion> ram;
    std::string log;
    uint32_t latencyMs = 0;
    uint32_t writeLatencyMs = 0;
    bool ignoreBreak = false;
};

// Exit status 2 marks a bad command line, while main returns 1 for a failure at run time. Callers
// rely on this not returning: they have no path of their own for a bad value.
[[noreturn]] void usageError(const std::string& message)
{
    std::cerr << "vr4300-board: " << message << "\n" << kUsage;
    std::exit(2);
}

long numberArgument(const std::string& option, const char* text, long max)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // strtol stops at the first character it cannot use, so "12x" leaves end on the x and is
    // refused. Empty text needs its own test because end then already points at the terminator. A
    // number too large for long comes back as LONG_MAX and fails the comparison with max.
    if (*text == '\0' || *end != '\0' || value < 0 || value > max)
        usageError("bad value for " + option + ": " + text);
    return value;
}

Arguments parseArguments(int argc, char** argv)
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Moves i onto the option's value, so the loop's own step then reaches the next option.
        // Each call consumes an argument, so a branch may call it only once. option is a copy made
        // before the move and still names the right option in the message.
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                usageError(option + " needs a value");
            return argv[++i];
        };
        if (option == "--port")
            arguments.port = numberArgument(option, value(), 65535);
        else if (option == "--little")
            arguments.little = true;
        else if (option == "--ram") {
            const char* text = value();
            // parseArguments runs outside main's try block, so an exception that left here would
            // end the program without the usage text.
            try {
                arguments.ram.push_back(board::parseRamOption(text));
            } catch (const std::invalid_argument& error) {
                usageError("bad value for --ram: " + std::string(text) + ": " + error.what());
            }
        }
        else if (option == "--log")
            arguments.log = value();
        else if (option == "--latency")
            arguments.latencyMs = uint32_t(numberArgument(option, value(), 60000));
        else if (option == "--write-latency")
            arguments.writeLatencyMs = uint32_t(numberArgument(option, value(), 60000));
        else if (option == "--ignore-break")
            arguments.ignoreBreak = true;
        else if (option == "--help" || option == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else
            usageError("unknown option " + option);
    }
    if (arguments.port < 0)
        usageError("--port is required");
    if (arguments.ram.empty())
        arguments.ram.push_back(board::kDefaultRam);
    return arguments;
}

std::string describeRam(const std::vector<board::RamRegion>& regions, bool little)
{
    std::string text = little ? "little-endian" : "big-endian";
    for (const board::RamRegion& region : regions) {
        char piece[64];
        // The shift gives whole KB, rounded down: a region of 0x800000 bytes at 0 adds ", 8192 KB
        // RAM at 00000000".
        std::snprintf(piece, sizeof piece, ", %u KB RAM at %08x", unsigned(region.size >> 10),
                      unsigned(region.base));
        text += piece;
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    const Arguments arguments = parseArguments(argc, argv);
    try {
        std::ofstream logFile;
        if (!arguments.log.empty()) {
            // Appending keeps the traces of earlier runs.
            logFile.open(arguments.log, std::ios::app);
            if (!logFile)
                throw std::runtime_error("cannot open log file " + arguments.log);
        }
        // A steady clock cannot step back, which matters because the monitor subtracts earlier
        // readings from later ones as unsigned numbers.
        const auto start = std::chrono::steady_clock::now();
        const auto clockMs = [start] {
            return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count());
        };
        const auto log = [&](const std::string& line) {
            if (logFile.is_open())
                logFile << clockMs() << " " << line << std::endl;
        };

        const bool bigEndian = !arguments.little;
        board::PhysicalMemory memory(bigEndian);
        // The regions must be in place before monitor.reset(), which writes to target memory at
        // the exception vectors.
        for (const board::RamRegion& region : arguments.ram)
            memory.addRegion(region);
        board::Cpu cpu(memory, bigEndian);

        board::MonitorOptions options;
        options.answerLatencyMs = arguments.latencyMs;
        options.blockWriteLatencyMs = arguments.writeLatencyMs;
        options.ignoreBreak = arguments.ignoreBreak;
        options.details = describeRam(arguments.ram, arguments.little);
        board::Monitor monitor(cpu, memory, clockMs, options);
        // Set before reset() and serve() so that nothing they trace is lost.
        monitor.setTrace(log);
        monitor.reset();

        board::TcpTransport transport(uint16_t(arguments.port));
        // The port is asked of the transport because with --port 0 the number is known only once
        // it is listening.
        std::cout << "vr4300-board: " << options.details << ", listening on 127.0.0.1:"
                  << transport.port() << std::endl;
        log("listening on port " + std::to_string(transport.port()) + ", " + options.details);
        transport.serve(monitor, clockMs, log);
    } catch (const std::exception& error) {
        std::cerr << "vr4300-board: " << error.what() << "\n";
        return 1;
    }
}
