/*
 * Pulls the numbers out of the head's answers to its queries: it finds the query word, then reads
 * blank-ended values one by one, each with one letter in front of it.
 */
#include "geometry/WindowReply.h"

#include "widgets/DragEditRules.h"

namespace korva::geometry {

std::vector<int> ReadReplyValues(const std::string& reply, const std::string& word,
                                 std::size_t firstOffset, std::size_t maxCount) {
    std::vector<int> values;
    const std::size_t at = reply.find(word);
    if (at == std::string::npos) return values;
    std::size_t start = at + firstOffset;
    while (values.size() < maxCount && start < reply.size()) {
        const std::size_t blank = reply.find(' ', start);
        if (blank == std::string::npos) break;
        // Gains may be negative, so a sign is read as well.
        values.push_back(dragedit::ReadInt(reply.substr(start, blank - start)));
        // With "?BL L229 R25 …", start is 0+5, so "229" is read; its blank is at 8, and start
        // moves to 10, past the blank and the "R", to "25".
        start = blank + 2;
    }
    return values;
}

std::vector<int> ReadWindowReply(const std::string& reply, const std::string& word) {
    return ReadReplyValues(reply, word, word.size() + 2, 4);
}

std::vector<int> ReadGainReply(const std::string& reply) {
    return ReadReplyValues(reply, "?GAIN", 7, 2);
}

}  // namespace korva::geometry
