"""Generators for every data file of Corrivane (pictures, balls, sounds, music)."""
