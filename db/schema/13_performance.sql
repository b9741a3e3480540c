-- Indexes and statements that keep every window fast at a season's data.

-- f_sledeci catches up with numbers typed by hand through max() of this expression: each
-- numbered column has a partial index on it, so the call costs one index probe whatever the
-- size of the table (the predicate guards the cast, as in the function).
CREATE INDEX otkupm_dokument_broj_idx ON public.otkupm ((btrim(dokument::text)::bigint))
    WHERE btrim(dokument::text) ~ '^[0-9]{1,9}$';
CREATE INDEX otkup_obr_rob_dokument_broj_idx ON public.otkup_obr_rob ((btrim(dokument::text)::bigint))
    WHERE btrim(dokument::text) ~ '^[0-9]{1,9}$';
CREATE INDEX obr_rob_dokument_broj_idx ON public.obr_rob ((btrim(dokument::text)::bigint))
    WHERE btrim(dokument::text) ~ '^[0-9]{1,9}$';
