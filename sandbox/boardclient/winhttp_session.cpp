/*
 * Speaks HTTP through WinHTTP's blocking calls, which suits a worker thread that may wait. One
 * session, opened with its timeouts, serves every exchange; each exchange opens its own connection
 * and request handles, sends, waits for the headers, then reads the status and the body. A step
 * that fails ends the exchange through lastFailure(), which turns the thread's last error code
 * into a line naming the board. Handles close themselves on every way out.
 */
#include "winhttp_session.h"

#include "board_timeouts.h"
#include "windows_api.h"

#include <winhttp.h>

#include <string>
#include <string_view>
#include <utility>

namespace sandbox {

namespace {

// The program's text is UTF-8; WinHTTP takes UTF-16.
std::wstring wide(std::string_view text) {
    // MultiByteToWideChar fails on a length of 0, so empty text is answered here. Otherwise it is
    // called twice, first for the size and then to fill the string; as the length is given, no
    // terminator is counted.
    if (text.empty()) return {};
    const auto length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, converted.data(), size);
    return converted;
}

// The request's own header lines, each ended by CR LF.
std::string headerLines(const BoardRequest& request) {
    // A GET without a key leaves this empty, and exchange() then passes WinHTTP no headers at all.
    std::string lines;
    if (request.method == "POST") lines += "Content-Type: application/json\r\n";
    if (!request.bearerKey.empty()) lines += "Authorization: Bearer " + request.bearerKey + "\r\n";
    return lines;
}

// What a WinHTTP error code says, as the end of a failure's line.
std::string whatFailed(DWORD error) {
    // The codes a player can make sense of get words; any other keeps its number, so that the line
    // still tells it apart.
    switch (error) {
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return "cannot connect";
        case ERROR_WINHTTP_CONNECTION_ERROR:
            return "the connection was lost";
        case ERROR_WINHTTP_TIMEOUT:
        case WSAETIMEDOUT:  // what Wine's WinHTTP says for the same
            return "no answer in time";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "no such host";
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
            return "no secure connection (its certificate or TLS was refused)";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            return "an answer that is not HTTP";
        default:
            return "the request failed (WinHTTP error " + std::to_string(error) + ")";
    }
}

// Reads the answer's body to its end.
bool readBody(HINTERNET request, std::string& body) {
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available)) return false;
        // Nothing available after a successful query means the body has ended.
        if (available == 0) return true;
        const std::size_t at = body.size();
        body.resize(at + available);
        DWORD read = 0;
        if (!WinHttpReadData(request, body.data() + at, available, &read)) return false;
        // A read may bring less than was offered, so the string is cut back to what came: with 500
        // bytes held, 4096 offered and 1000 read, it grows to 4596 and ends at 1500.
        body.resize(at + read);
    }
}

}  // namespace

void WinHttpSession::HandleCloser::operator()(void* handle) const { WinHttpCloseHandle(handle); }

WinHttpSession::WinHttpSession(BoardAddress address, Handle session)
    : address_(std::move(address)), session_(std::move(session)) {}

host::Expected<std::unique_ptr<WinHttpSession>> WinHttpSession::open(BoardAddress address) {
    // The last argument, 0, leaves out the asynchronous flag, so calls on this session's handles
    // return when their work is done.
    Handle session(WinHttpOpen(L"Quelmara freeplay", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
    const auto connectMs = static_cast<int>(boardConnectTimeout.count());
    const auto answerMs = static_cast<int>(boardAnswerTimeout.count());
    // The four bounds are for resolving the name, connecting, sending and receiving, in that
    // order: 3 s for each of the first two and 15 s for each of the others.
    if (!session || !WinHttpSetTimeouts(session.get(), connectMs, connectMs, answerMs, answerMs)) {
        return host::failure(
            boardLine(address.text, "WinHTTP cannot start (error " + std::to_string(GetLastError()) + ")"));
    }
    return std::make_unique<WinHttpSession>(std::move(address), std::move(session));
}

host::Expected<BoardAnswer> WinHttpSession::exchange(const BoardRequest& request) {
    // Declared before the request's handle, so it is closed after it.
    const Handle connection(
        WinHttpConnect(session_.get(), wide(address_.host).c_str(), static_cast<INTERNET_PORT>(address_.port), 0));
    if (!connection) return lastFailure();
    const Handle handle(WinHttpOpenRequest(
        connection.get(), wide(request.method).c_str(), wide(address_.prefix + request.path).c_str(), nullptr,
        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, address_.scheme == "https" ? WINHTTP_FLAG_SECURE : 0));
    // The wait for the answer's headers has a bound of its own besides the session's: without
    // one, some WinHTTPs (Wine's) wait for them for ever.
    DWORD answerMs = static_cast<DWORD>(boardAnswerTimeout.count());
    if (!handle ||
        !WinHttpSetOption(handle.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &answerMs, sizeof answerMs)) {
        return lastFailure();
    }
    // WinHTTP wants the headers in UTF-16 and their length in characters, while the body goes as
    // plain bytes with its length in bytes.
    const std::wstring headers = wide(headerLines(request));
    std::string body = request.body;  // WinHTTP's parameter is not const
    const auto bodyBytes = static_cast<DWORD>(body.size());
    // The body's size is given twice, as the data sent with the headers and as the request's
    // total, because nothing is written afterwards. The answer is waited for only if the sending
    // succeeded.
    if (!WinHttpSendRequest(handle.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                            static_cast<DWORD>(headers.size()), body.empty() ? WINHTTP_NO_REQUEST_DATA : body.data(),
                            bodyBytes, bodyBytes, 0) ||
        !WinHttpReceiveResponse(handle.get(), nullptr)) {
        return lastFailure();
    }
    DWORD status = 0;
    DWORD statusBytes = sizeof status;
    // The number flag has the status written as a DWORD rather than as text, hence the buffer's
    // type and size. An error status is no failure here.
    if (!WinHttpQueryHeaders(handle.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusBytes, WINHTTP_NO_HEADER_INDEX)) {
        return lastFailure();
    }
    BoardAnswer answer;
    answer.status = static_cast<int>(status);
    // A body that breaks off partway fails the exchange; the part already read is not handed back.
    if (!readBody(handle.get(), answer.body)) return lastFailure();
    return answer;
}

// Call it straight after the call that failed: a later Windows call may overwrite the error code.
// In a return statement it runs before the local handles are closed.
tl::unexpected<host::Failure> WinHttpSession::lastFailure() const {
    return host::failure(boardLine(address_.text, whatFailed(GetLastError())));
}

}  // namespace sandbox
