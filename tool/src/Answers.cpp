// The shared reading of what a transport's child answered: its lines, outside
// words made one results line, and the ends every transport reads alike.
#include "Answers.h"

#include "poweroff/InputChecks.h"
#include "poweroff/ResultsLog.h"

namespace poweroff {

std::vector<std::string> lines(std::string_view text)
{
    // The results are copies, so they stay usable after the buffer behind text is gone.
    std::vector<std::string> result;
    for (std::string_view line : splitLines(text)) {
        // Strips any mix of the two from the end, so "up \r" becomes "up"; a line of blanks alone
        // ends empty and is dropped below.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (!line.empty())
            result.emplace_back(line);
    }
    return result;
}

std::string oneLine(const std::string& text)
{
    // The limit of 200 counts bytes, the cut marker included.
    return cleanLine(text, 200);
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string lastLine(std::string_view output)
{
    const std::vector<std::string> said = lines(output);
    return said.empty() ? std::string() : said.back();
}

Outcome common(const Request& request, const ChildResult& child, int timeLimit, const char* program)
{
    Outcome outcome;
    // The order matters: a child killed at the time limit also carries exitCode -1, so timedOut
    // must be tested before the signal. The status stays kFailed even when line is empty, so a
    // caller must set its own once it has read the answer.
    if (!child.started)
        outcome.line = request.host + ": could not start " + program + ": " + child.startError;
    else if (child.timedOut)
        outcome.line = request.host + ": not reachable: no answer within " +
                       std::to_string(timeLimit) + " s, " + program + " stopped";
    else if (child.exitCode < 0)
        outcome.line = request.host + ": failed: " + program + " ended by signal " +
                       std::to_string(child.signal);
    return outcome;
}

std::vector<std::string> reportLines(std::string_view output)
{
    // Unlike lines(), this keeps empty lines: "a\n\nb\n" gives "a", "" and "b", and the final
    // newline adds no fourth entry.
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t stop = output.find('\n', start);
        if (stop == std::string_view::npos)
            stop = output.size();
        std::string_view line = output.substr(start, stop - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        result.emplace_back(line);
        // After a last line without a newline, start is output.size() + 1, which ends the loop.
        start = stop + 1;
    }
    return result;
}

} // namespace poweroff
