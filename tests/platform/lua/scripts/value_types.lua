-- Value types as scripts use them: construction, fields, arithmetic, statics, out results.
local function near(a, b) return math.abs(a - b) < 1e-4 end

local a = Vector3(1, 2, 3)
local b = Vector3.New(4, 5, 6)
local s = a + b
assert(s.x == 5 and s.y == 7 and s.z == 9, tostring(s))
assert((b - a) == Vector3(3, 3, 3))
assert((a * 2) == Vector3(2, 4, 6) and (2 * a) == (a * 2))
assert((b / 2).x == 2)
assert((-a).z == -3)
assert(Vector3.Dot(a, b) == 32)
assert(Vector3.Cross(Vector3.right, Vector3.up) == Vector3.forward)
assert(near(Vector3(3, 4, 0).magnitude, 5))
assert(Vector3(3, 4).sqrMagnitude == 25)
assert(tostring(Vector3(1, 2, 3)) == '(1.00, 2.00, 3.00)', tostring(Vector3(1, 2, 3)))
-- a value is a copy: changing one never changes another
local c = a
c = Vector3(a.x, a.y, a.z)
c.x = 100
assert(a.x == 1)
local z = Vector3.zero
z.x = 5
assert(Vector3.zero.x == 0)
-- methods that change the value in place
local n = Vector3(0, 0, 10)
n:Normalize()
assert(n == Vector3.forward)
assert(Vector3.Lerp(Vector3.zero, Vector3.one, 2) == Vector3.one)

local v2 = Vector2(3, 4)
assert(v2.magnitude == 5 and (v2 * v2).x == 9 and Vector2.Distance(Vector2.zero, v2) == 5)

local q = Quaternion.Euler(0, 90, 0)
local turned = q * Vector3.forward
assert(near(turned.x, 1) and near(turned.z, 0), tostring(turned))
assert(Quaternion.identity * q == q)
local angle, axis = Quaternion.AngleAxis(30, Vector3.up):ToAngleAxis()
assert(near(angle, 30) and axis == Vector3.up, angle)
assert(near(Quaternion.Euler(Vector3(0, 45, 0)).eulerAngles.y, 45))

local red = Color.red
assert(red.r == 1 and red.a == 1 and Color(1, 0, 0) == red)
assert((red * 0.5).r == 0.5 and (Color.white - red).g == 1)
local h, sat, val = Color.RGBToHSV(Color(0, 0, 1))
assert(near(h, 2 / 3) and sat == 1 and val == 1)
assert(Color.HSVToRGB(0, 1, 1) == red)

local r = Rect(0, 0, 10, 20)
assert(r:Contains(Vector2(5, 5)) and not r:Contains(Vector3(50, 5, 0)))
assert(r.center == Vector2(5, 10) and r.xMax == 10)
r.xMin = 2
assert(r.width == 8)
assert(r:Overlaps(Rect(5, 5, 1, 1)))

local bounds = Bounds(Vector3.zero, Vector3(2, 2, 2))
assert(bounds:Contains(Vector3(0.5, 0.5, 0.5)))
bounds:Encapsulate(Vector3(3, 0, 0))
assert(bounds.max.x == 3)
bounds:Expand(2)
assert(bounds.size.y == 4)

return 'ok'
