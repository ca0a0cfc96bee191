#pragma once
// The requests of the three geometry pages. Each reads its page's values with one query
// ("?GAIN", "?BL", "?WD"), carries the page's write commands, and hands the query's
// acknowledged answer to the page. They differ only in the query word.

#include <string>

#include "link/Request.h"

namespace korva {

class CWindowQueryRequest : public CRequest {
public:
    // The query is the default command, the acknowledge key and the word that marks the answer.
    explicit CWindowQueryRequest(const std::string& query);

    void OnReply(const std::string& line) override;

private:
    std::string query_;
};

class CGainRequest : public CWindowQueryRequest {
public:
    CGainRequest() : CWindowQueryRequest("?GAIN") {}
};

class CBeamStopRequest : public CWindowQueryRequest {
public:
    CBeamStopRequest() : CWindowQueryRequest("?BL") {}
};

class CScanfailRequest : public CWindowQueryRequest {
public:
    CScanfailRequest() : CWindowQueryRequest("?WD") {}
};

}  // namespace korva
