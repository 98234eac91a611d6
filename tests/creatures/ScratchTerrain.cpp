/*
 * Builds terrain heightmaps from fixed or environment-supplied settings and prints what they hold,
 * for a person to read; none of the tests asserts anything. Each one adds a Terrain to an inactive
 * object, sets its fields and only then calls generateHeightmap, whose result answers every later
 * height query. The output is a character map, heights at chosen points, a walk downhill, or scene
 * objects laid along a river course.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include "platform/core/World.h"
#include "platform/core/GameObject.h"
#include "platform/render/Terrain.h"
namespace ew {
TEST(ScratchTerrain, Map) {
    World w;
    int seed = std::atoi(getenv("TSEED") ? getenv("TSEED") : "11");
    const char* shape = getenv("TSHAPE") ? getenv("TSHAPE") : "Valley";
    float water = std::atof(getenv("TWATER") ? getenv("TWATER") : "0.5");
    float depth = std::atof(getenv("TDEPTH") ? getenv("TDEPTH") : "8");
    float radius = std::atof(getenv("TRADIUS") ? getenv("TRADIUS") : "0.16");
    float height = std::atof(getenv("THEIGHT") ? getenv("THEIGHT") : "60");
    float freq = std::atof(getenv("TFREQ") ? getenv("TFREQ") : "3");
    GameObject* o = w.CreateGameObject("t"); o->SetActive(false);
    auto* t = o->AddComponent<Terrain>();
    t->seed = seed; t->shape = std::string(shape) == "Lake" ? TerrainShape::Lake : TerrainShape::Valley;
    t->lakeDepth = depth; t->lakeRadius = radius; t->height = height; t->frequency = freq;
    Heightmap m = t->generateHeightmap();
    const int N = 64;
    // Rows run from high z to low z, so the top printed line is the far edge and z grows upwards
    // on the map.
    for (int j = N - 1; j >= 0; --j) {
        for (int i = 0; i < N; ++i) {
            // Samples the middle of each cell: 1000 / 64 is 15.625 units, so column 0 reads x =
            // 7.8125.
            float h = m.heightAt((i + 0.5f) * 1000 / N, (j + 0.5f) * 1000 / N);
            // The first matching limit wins, so the order matters: with water at 0.5, a height of
            // 3 gives '.' and 3.5 gives ','.
            char c = h < water ? '~' : h < water + 3 ? '.' : h < 15 ? ',' : h < 30 ? 'o' : h < 45 ? 'O' : '#';
            std::putchar(c);
        }
        std::putchar('\n');
    }
}
}
namespace ew {
TEST(ScratchTerrain, Points) {
    World w;
    GameObject* o = w.CreateGameObject("t"); o->SetActive(false);
    auto* t = o->AddComponent<Terrain>();
    t->seed = 11; t->shape = TerrainShape::Lake; t->lakeRadius = 0.12f; t->lakeDepth = 8; t->height = 60;
    Heightmap m = t->generateHeightmap();
    const char* pts = getenv("TPTS");
    if (pts) {
        float x, z; const char* s = pts; int n;
        // %n stores the characters consumed but isn't counted in the result, hence the test for 2.
        // For "10,20;30,40" n is 5, which leaves s on the ';' to be skipped.
        while (std::sscanf(s, "%f,%f%n", &x, &z, &n) == 2) { std::printf("%.0f,%.0f -> %.2f\n", x, z, m.heightAt(x, z)); s += n; if (*s == ';') ++s; else break; }
    }
    if (getenv("TRIVER")) {
        for (float x = 40; x <= 430; x += 10) {
            float z = 500 + 30 * std::sin(x / 55.0f);
            std::printf("%.0f %.1f %.2f\n", x, z, m.heightAt(x, z));
        }
    }
}
}
namespace ew {
TEST(ScratchTerrain, Descent) {
    World w;
    GameObject* o = w.CreateGameObject("t"); o->SetActive(false);
    auto* t = o->AddComponent<Terrain>();
    t->seed = 11; t->shape = TerrainShape::Lake; t->lakeRadius = 0.12f; t->lakeDepth = 8; t->height = 60;
    Heightmap m = t->generateHeightmap();
    float x = std::atof(getenv("TX")), z = std::atof(getenv("TZ"));
    float hx = 500 - x, hz = 500 - z; float l = std::hypot(hx, hz); hx /= l; hz /= l;
    for (int i = 0; i < 120; ++i) {
        float h = m.heightAt(x, z);
        std::printf("%.1f %.1f %.2f\n", x, z, h);
        if (h < -1) break;
        float best = 1e9, bx = hx, bz = hz;
        float base = std::atan2(hx, hz);
        // Tries 13 headings, up to 0.72 radians either side of the current one, so the path cannot
        // double back in one step.
        for (int k = -6; k <= 6; ++k) {
            float a = base + k * 0.12f;
            float dx = std::sin(a), dz = std::cos(a);
            // pull toward the lake a little
            float tx = 500 - x, tz = 500 - z; float tl = std::hypot(tx, tz);
            // The lowest score wins: the height 8 units ahead, less up to 0.6 for pointing at
            // (500, 500). Straight towards it at height 10 scores 9.4 and beats a sideways step at
            // 9.5.
            float hh = m.heightAt(x + dx * 8, z + dz * 8) - 0.6f * (dx * tx / tl + dz * tz / tl);
            if (hh < best) { best = hh; bx = dx; bz = dz; }
        }
        hx = bx; hz = bz; x += hx * 8; z += hz * 8;
    }
}
}
namespace ew {
TEST(ScratchTerrain, River) {
    World w;
    GameObject* o = w.CreateGameObject("t"); o->SetActive(false);
    auto* t = o->AddComponent<Terrain>();
    t->seed = 11; t->shape = TerrainShape::Lake; t->lakeRadius = 0.12f; t->lakeDepth = 8; t->height = 60;
    Heightmap m = t->generateHeightmap();
    std::vector<Vec3> c = {{505,0,40},{500,0,60},{492,0,140},{440,0,165},{418,0,190},{458,0,203},{470,0,232},{456,0,270},{490,0,310},{500,0,360},{511,0,400},{509,0,425},{507,0,445}};
    std::vector<Vec3> pts;
    // Catmull-Rom spline: the first and last control points only shape the curve's ends. The 13
    // points give 10 segments of 4 samples each.
    for (size_t i = 1; i + 2 < c.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            float s = k / 4.0f;
            Vec3 p0=c[i-1],p1=c[i],p2=c[i+1],p3=c[i+2];
            float s2=s*s,s3=s2*s;
            Vec3 p = (p1*2 + (p2-p0)*s + (p0*2 - p1*5 + p2*4 - p3)*s2 + (p1*3 - p0 - p2*3 + p3)*s3)*0.5f;
            pts.push_back(p);
        }
    }
    // Samples stop at s = 0.75, so the end of the last segment is added here, making 41 points.
    pts.push_back(c[c.size()-2]);
    int n = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec3 a = pts[i], b = pts[i+1];
        float ha = m.heightAt(a.x,a.z), hb = m.heightAt(b.x,b.z);
        Vec3 mid = (a+b)*0.5f; float hm = m.heightAt(mid.x, mid.z);
        // Ends the river once a whole reach lies below -0.5.
        if (ha < -0.5f && hb < -0.5f) break;
        float dx=b.x-a.x, dz=b.z-a.z, len=std::hypot(dx,dz);
        float yaw = std::atan2(dx,dz)*57.29578f;
        // Rising ground gives a negative pitch: 1 unit up over 10 is about -5.7 degrees.
        float pitch = -std::atan2(hb-ha, len)*57.29578f;
        // Takes the midpoint's height when it is above the average of the ends, so a hump there
        // doesn't cover the box's centre.
        float y = std::max((ha+hb)*0.5f, hm) + 0.12f;
        float width = 5 + 4.0f * i / pts.size();
        // The extra 1.5 of length carries each box 0.75 past both ends, so neighbours overlap at
        // bends.
        std::printf("       {\"name\": \"Reach %d\", \"position\": [%.1f, %.2f, %.1f], \"rotation\": [%.1f, %.1f, 0],\n        \"components\": [{\"type\": \"MeshRenderer\", \"shape\": \"Box\", \"size\": [%.1f, 0.3, %.1f], \"color\": \"#3F7E96\", \"castShadows\": false}]},\n", ++n, mid.x, y, mid.z, pitch, yaw, width, len + 1.5f);
    }
}
}
