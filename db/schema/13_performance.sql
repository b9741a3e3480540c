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

-- Open pallets: the sums and the first allocation of each open pallet only, so that a
-- lookup of one pallet and the open-pallet list cost what the open pallets hold, not what
-- every pallet ever held. Same rows and columns as before.
CREATE INDEX paleta_sif_otvorene_idx ON public.paleta_sif (sif_pal) WHERE zatvorena = 0;
CREATE INDEX otkupm1_palete_sif_pal_auto_id_idx ON public.otkupm1_palete (sif_pal, auto_id);

CREATE OR REPLACE VIEW public.otvorene_palete AS
SELECT p.sif_pal,
       coalesce(s.prva_roba, nullif(btrim(p.roba), '')) AS roba,
       coalesce(s.kol_amb, 0) AS kol_amb,
       coalesce(s.kolicina, 0) AS kolicina
  FROM public.paleta_sif p
  -- one probe a pallet: its sums and the goods of its first allocation
  LEFT JOIN LATERAL (SELECT sum(o.kol_amb) AS kol_amb, sum(o.kolicina) AS kolicina,
                            (array_agg(nullif(btrim(o.roba), '') ORDER BY o.auto_id))[1] AS prva_roba
                       FROM public.otkupm1_palete o
                      WHERE o.sif_pal = p.sif_pal) s ON true
 WHERE p.zatvorena = 0;

-- The crate balances per partner sum a period per partner and kind first.
CREATE STATISTICS amb_promet_komitent_sif_amb_st (ndistinct) ON komitent, sif_amb FROM public.amb_promet;
