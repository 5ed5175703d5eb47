-- Settings as the game keeps them: read the JSON file shipped with the content, check it
-- against its schema, change a value, write it back pretty for people to read.
local json = require "rapidjson"

local schema = json.SchemaDocument({
  type = "object",
  required = {"volume", "language"},
  properties = {
    volume = {type = "number", minimum = 0, maximum = 1},
    language = {type = "string"},
    slots = {type = "array", items = {type = "integer"}},
  },
})
local validator = json.SchemaValidator(schema)

local settings = assert(json.load(SETTINGS))
local ok, why = validator:validate(settings)
assert(ok, why)

settings.volume = settings.volume / 2
settings.slots[#settings.slots + 1] = 10 / 2   -- a whole float: written as 5
settings.extra = json.object()                 -- stays an object when empty
assert(json.dump(settings, OUT, {pretty = true, sort_keys = true}))

local broken = json.Document('{"volume": 7, "language": "en"}')
local valid, message = validator:validate(broken)

local back = assert(json.load(OUT))
return json.encode(back, {sort_keys = true}), tostring(valid) .. " " .. message
