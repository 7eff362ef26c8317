// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterLink.h"

#include <algorithm>

namespace qx {

namespace {
constexpr int kSelectPauseMs = 100;
constexpr int kHighestBlock = 65535;
} // namespace

ExchangeSpec selectBlockExchange(int blockNumber)
{
    // Numbers outside 0 to 65535 are clamped, then split high byte first: block 1000 gives 3 and
    // 232 (3·256 + 232), the pair the echo check expects at reply byte 32.
    const int n = std::clamp(blockNumber, 0, kHighestBlock);
    const auto high = std::uint8_t(n / 256);
    const auto low = std::uint8_t(n % 256);
    return {.command = 'P',
            .params = {high, low},
            .pauseAfterOpenMs = kSelectPauseMs,
            .pauseAfterTimeoutsMs = kSelectPauseMs,
            .pauseAfterCommandMs = kSelectPauseMs,
            .replyLength = kBlockReplySize,
            .marks = kBlockReplyMarks,
            .echo = {kBlockReplyEchoAt, high, low},
            .codes = kSelectBlockCodes};
}

void quitTransfer(Exchange &exchange)
{
    // kQuitExchange leaves the pending write alone, so it is completed here before 'Q' goes out.
    exchange.device().completeWrite();
    exchange.run(kQuitExchange, {});
}

Exchange::Hooks MeterLink::sequenceHooks()
{
    // Each composition takes a new number, so every command built with these hooks advances the
    // sequence.
    return {.compose = [this](CommandBuffer &buffer) { buffer.setParam(5, nextSequence()); }};
}

bool MeterLink::queryIdentity() { return m_exchange.run(kIdentityExchange, m_reply).ok(); }

bool MeterLink::readLiveStatus() { return m_exchange.run(kLiveStatusExchange, m_reply, sequenceHooks()).ok(); }

bool MeterLink::readLiveStatusRetry()
{
    return m_exchange.run(kLiveStatusExchange, m_reply, kLiveStatusRetry, sequenceHooks()).ok();
}

bool MeterLink::identityIsOurModel() const
{
    // Only the three digits are compared, not the literal's terminating zero.
    return std::equal(m_reply.begin() + kIdentityModelAt, m_reply.begin() + kIdentityModelAt + 3, "736");
}

int MeterLink::selectBlock(int blockNumber)
{
    // The timer stays stopped afterwards; the result is 0 or a SelectBlockCode.
    m_gate.quiesce();
    return m_exchange.run(selectBlockExchange(blockNumber), m_reply).code;
}

} // namespace qx
