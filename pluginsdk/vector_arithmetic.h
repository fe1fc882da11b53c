// Sums, differences and dot products of Vector in single precision, each rounded in the order
// written (left to right). For code on either side of the SDK: the plugin and the host.
#pragma once

#include "records.h"

constexpr Vector operator+(const Vector& a, const Vector& b) { return Vector{a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }

constexpr Vector operator-(const Vector& a, const Vector& b) { return Vector{a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }

// ((a.X * b.X) + (a.Y * b.Y)) + (a.Z * b.Z): callers that must match the plugin's results to the
// bit rely on this order.
constexpr float dot(const Vector& a, const Vector& b) { return ((a.X * b.X) + (a.Y * b.Y)) + (a.Z * b.Z); }
