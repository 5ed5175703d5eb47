-- A login round as the game's network layer does it: the schema compiled from text at
-- start-up, a request encoded, the server's reply decoded and read.
local pb = require "pb"
local protoc = require "protoc"

local p = protoc.new()
assert(p:load([[
  syntax = "proto3";
  package net;
  message LoginRequest {
    string user = 1;
    string token = 2;
    uint32 version = 3;
    repeated string features = 4;
  }
  message Item {
    uint32 id = 1;
    int64 count = 2;
  }
  message LoginReply {
    enum Status { OK = 0; BANNED = 1; OUTDATED = 2; }
    Status status = 1;
    uint64 session = 2;
    repeated Item items = 3;
    map<string, string> flags = 4;
    oneof notice {
      string message = 5;
      uint32 retry_after = 6;
    }
  }
]], "net.proto"))

local request = pb.encode("net.LoginRequest", {
  user = USER, token = "t0k3n", version = 42, features = {"chat", "trade"},
})

-- What the server sent back (as captured from the wire).
local reply = pb.decode("net.LoginReply", pb.fromhex(REPLY_HEX))
local lines = {}
lines[#lines + 1] = "status " .. reply.status
lines[#lines + 1] = "session " .. string.format("%u", reply.session)
for i, item in ipairs(reply.items) do
  lines[#lines + 1] = string.format("item %d: id %d x%d", i, item.id, item.count)
end
lines[#lines + 1] = "flag beta " .. tostring(reply.flags.beta)
lines[#lines + 1] = "notice " .. reply.notice .. " " .. tostring(reply[reply.notice])
lines[#lines + 1] = "message " .. tostring(reply.message)

-- A reply cut short in transit is an error the caller can catch, not a half table.
local ok, err = pcall(pb.decode, "net.LoginReply", pb.fromhex(REPLY_HEX):sub(1, 8))
lines[#lines + 1] = "truncated " .. tostring(ok) .. " " .. (err:match("malformed bytes") or err)

return pb.tohex(request), table.concat(lines, "\n")
